/*
 * Counts the rows of a named folder that meet a criterion, by running a selection on it.
 */
#include "dataobjects/folder_row_count.h"

#include "dataobjects/folder_by_name.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

LONG FolderRowCount(IVantrelUser& user, const std::string& folder, const std::string& criterion) {
    CComPtr<IVantrelFolder> opened;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    // The steps run left to right and stop at the first failure, so DoUpdate sees the criterion
    // and get_Count the updated selection. Zero rows give 0, not -1.
    if (FAILED(GetFolderA(&user, folder, &opened)) || opened == nullptr ||
        FAILED(opened->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->And(CComBSTR(std::string_view(criterion)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return -1;
    return count;
}
