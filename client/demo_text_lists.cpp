#include "client/demo_text_lists.h"

#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "session/vantrel_user.h"

#include <string>

namespace {

// Prints the folder's list of the id, one quoted line each (the last one is empty).
void ShowList(CVantrelFolder& folder, const std::string& id) {
    BSTR list = nullptr;
    LONG selected = 0;
    if (FAILED(folder.GetTextListFromID(CComBSTR(std::string_view(id)), &selected, &list))) {
        PrintDemoFailure(id + ": no list (see errlog.err)");
        return;
    }
    const std::string text = platform::com::BstrToAnsi(list);
    SysFreeString(list);
    PrintLine("GetTextListFromID(\"" + id + "\"):");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        PrintLine("  \"" + text.substr(start, end - start) + "\"");
}

} // namespace

void ShowTextLists() {
    PrintSection("Text lists");
    const CComPtr<CVANTRELUser> session = LogInOnDemoDocuments("demo-text-lists");
    if (!session)
        return;
    CVantrelFolder* folder = session->GetFolderByName("ELEMENT");
    if (folder == nullptr) {
        PrintDemoFailure("no folder on ELEMENT (see errlog.err)");
        return;
    }
    PrintLine("lists of the folder ELEMENT:");
    for (const char* id : {"DENYLOGIN", "DB:DEMO_DOCUMENT,TITLE,PRICE>1 ORDER BY TITLE",
                           "CFG:Root,Folders,Description"})
        ShowList(*folder, id);
}
