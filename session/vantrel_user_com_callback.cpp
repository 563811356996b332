// IVantrelUser's hand-over of the client's callback: the session keeps the new callback and asks
// it for its version, warning once when the client is too old for the asynchronous functions.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "platform/com/com_bstr.h"

#include <cstdint>

HRESULT CVANTRELUser::put_UserInteractionCallback(IUserInteraction* newVal) {
    if (!m_loggedIn)
        return E_ACCESSDENIED;
    if (GetTestMask() != 0)
        errplog(0, "CVANTRELUser-Object %d (%ld): put_UserInteractionCallback(0x%8.8lx) ",
                m_sessionNumber, static_cast<long>(GetRefCount()),
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(newVal)));
    SetUserInteraction(newVal);
    if (newVal == nullptr)
        return S_OK;
    // A client that cannot answer the version request predates the asynchronous functions; it is
    // kept all the same.
    CComBSTR version;
    if (FAILED(newVal->Substitute(nullptr, nullptr, nullptr,
                                  CComBSTR(std::string_view("GETVERSION")),
                                  CComBSTR(std::string_view()), &version)))
        UIMessageBox("Old Vantrel.exe on this system, you need 5.3.7.0 or higher for use of async "
                     "functions!",
                     "Not able to use async functions", 0x30);
    return S_OK;
}
