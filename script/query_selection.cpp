// The selection of a condition function's query text.
#include "script/query_selection.h"

#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"

#include <string>

namespace script {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the text begins with "db=" in any case.
bool NamesFolder(const std::string& text) {
    return text.size() >= 3 && (text[0] == 'd' || text[0] == 'D') &&
           (text[1] == 'b' || text[1] == 'B') && text[2] == '=';
}

} // namespace

CComPtr<IVantrelSelection> query_selection(VTL_DB_WD& context, const char* query) {
    std::string text = query != nullptr ? query : "";
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '\'' || text[at] == '"'))
        ++at;
    text.erase(0, at);

    CComPtr<IVantrelFolder> folder;
    std::string criterion = text;
    if (NamesFolder(text)) {
        size_t end = 3;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        const std::string name = text.substr(3, end - 3);
        while (end < text.size() && IsBlank(text[end]))
            ++end;
        criterion = text.substr(end);
        ISession* session = context.getCU();
        if (session == nullptr || name.empty() ||
            FAILED(session->GetFolder(CComBSTR(std::string_view(name)), &folder)))
            return nullptr;
    } else {
        folder = context.getIFolder();
    }
    CComPtr<IVantrelSelection> selection;
    if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->ClearCriteria()) ||
        FAILED(selection->And(CComBSTR(std::string_view(criterion)))))
        return nullptr;
    return selection;
}

} // namespace script
