// "___EditFilter": the client's extended search with a filter record.
#include "functions/builtins/edit_filter_func.h"

#include "base/auto_char_ptr.h"
#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <strings.h>

namespace {

// Prepares a filter record and hands it to the session's extended-search dialog, whose result is
// the result of the call. The argument words pick the dialog name and the key option, then the
// context's record decides whether the filter starts as a copy or as a new buffer. Fields are
// written under a kernel rights guard that ends before the dialog opens. If the folder or the
// filter cannot be obtained, the same dialog opens with a null record.
constexpr const char* kFilterEntityType = "QEL.FOLDER";

// Whether the record's entity type is the folder type itself (not one below it).
bool IsFolderRecord(IRecordBuffer* record) {
    // A missing record or an unreadable type counts as no folder record, so the caller falls back
    // to a new buffer.
    if (record == nullptr)
        return false;
    CComBSTR entityType;
    if (FAILED(record->get_EntityType(&entityType)))
        return false;
    const std::string type = platform::com::BstrToAnsi(entityType);
    constexpr std::size_t kLength = 10;
    // Index 10 is the character after the compared prefix. For "QEL.FOLDER" it is the string's
    // terminating null, which passes; for "QEL.FOLDER.SUB" it is '.', which fails.
    return strncasecmp(type.c_str(), kFilterEntityType, kLength) == 0 && type.size() >= kLength &&
           type[kLength] != '.';
}

void SetField(IRecordBuffer& record, const char* field, const VARIANT& value) {
    record.SetValue(CComVariant(std::string_view(field)), value);
}

} // namespace

int CExtendedSearch_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // Both branches yield heap text owned by the wrapper. The words cut from it point into this
    // buffer, which is why the dialog name is copied into a std::string.
    CAutoCharPtr words(wd != nullptr ? heap_text_failure_as_none(Substitute(wd, argument))
                                     : str_dup(argument));
    std::string dialog = "ExtendedSearch";
    bool keepKey = false;
    char* cursor = words.get();
    // Options and name may come in either order, and the last word that is not "-P" wins: "A -p B"
    // opens "B" and keeps the key. Empty words leave the default name in place.
    for (const char* word; (word = getnextarg(&cursor)) != nullptr;) {
        if (strcasecmp(word, "-P") == 0)
            keepKey = true;
        else if (*word != '\0')
            dialog = word;
    }

    IRecordBuffer* copied =
        wd != nullptr && IsFolderRecord(wd->getIRecordBuffer()) ? wd->getIRecordBuffer() : nullptr;
    CComPtr<IVantrelFolder> folder;
    // The folder is needed even when the filter will be a duplicate; without it the copy is not
    // attempted.
    if (FAILED(session->GetFolder(CComBSTR(std::string_view("Folder_FolderStructure")), &folder)) ||
        folder == nullptr)
        return session->OpenExtendedSearchDialog(dialog.c_str(), nullptr);
    CComPtr<IRecordBuffer> filter;
    const HRESULT made =
        copied != nullptr ? copied->Duplicate(&filter) : folder->CreateBuffer(&filter);
    if (FAILED(made) || filter == nullptr)
        return session->OpenExtendedSearchDialog(dialog.c_str(), nullptr);
    {
        const KernelRights rights(session->GetKernelRightsCounter());
        // The entity type is set for both kinds of filter, since a buffer fresh from the folder
        // has not been given one here.
        SetField(*filter, "ENTITY_TYPE", CComVariant(std::string_view(kFilterEntityType)));
        // The values are merged before the key is cleared; in the reverse order the merge could
        // bring the source's key back.
        if (copied != nullptr) {
            filter->Merge(copied);
            // A filter saved from the copy gets a key of its own.
            if (!keepKey)
                SetField(*filter, "QELKEY", CComVariant());
        }
    }
    return session->OpenExtendedSearchDialog(dialog.c_str(), filter);
}
