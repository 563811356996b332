/*
 * Opens a folder through the session interface; the narrow form only widens the name and passes it
 * on, so the null checks stand in the wide form.
 */
#include "dataobjects/folder_by_name.h"

#include "interfaces/vantrel_user_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"

HRESULT GetFolderA(IVantrelUser* user, const std::string& name, IVantrelFolder** folder) {
    return GetFolderW(user, platform::com::AnsiToWide(name), folder);
}

HRESULT GetFolderW(IVantrelUser* user, const std::u16string& name, IVantrelFolder** folder) {
    if (user == nullptr || folder == nullptr)
        return E_POINTER;
    const CComBSTR text(static_cast<UINT>(name.size()), name.data());
    return user->GetFolder(text, folder);
}
