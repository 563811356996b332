// The session's user texts that the login fills (full name, active group, password text) and the
// two password changes a client asks for, each on a temporary default connection.
#include "session/vantrel_user.h"

#include "database/connection_factory.h"
#include "platform/com/code_page.h"

#include <string.h>

namespace {

// A typed password as 8-bit text, forgotten when it goes.
struct TypedPassword {
    explicit TypedPassword(BSTR password) : text(platform::com::BstrToAnsi(password)) {}
    ~TypedPassword() { explicit_bzero(text.data(), text.size()); }
    std::string text;
};

std::string Ansi(const char16_t* text) {
    return platform::com::WideToAnsi(text ? std::u16string_view(text) : u"");
}

} // namespace

void CVANTRELUser::SetFullUserName(const char16_t* name) {
    m_fullUserName = Ansi(name);
    m_environment.putReadonly(("FULL_USERNAME=" + m_fullUserName).c_str(), 13);
}

void CVANTRELUser::SetActiveGroup(const char16_t* group) {
    m_activeGroup = Ansi(group);
    m_environment.putReadonly(("ACTIVE_GROUP=" + m_activeGroup).c_str(), 12);
}

void CVANTRELUser::SetUserPassword(const char* password) {
    m_userPassword = password ? password : "";
}

HRESULT CVANTRELUser::ChangePassword(BSTR oldPassword, BSTR newPassword, LONG* result) {
    bool changed = false;
    CVantrelConnection connection(this, database::kDefaultConnectionName);
    if (connection.Reconnect()) {
        const TypedPassword oldText(oldPassword);
        const TypedPassword newText(newPassword);
        changed =
            connection.ResetChangePasswordFlag(oldText.text.c_str(), newText.text.c_str()) >= 0;
    }
    if (result)
        *result = changed ? 0 : -1;
    return S_OK;
}

HRESULT CVANTRELUser::ChangeDbPassword(BSTR oldPassword, BSTR newPassword, LONG* result) {
    if (result == nullptr)
        return E_POINTER;
    CVantrelConnection connection(this, database::kDefaultConnectionName);
    if (!connection.Reconnect()) {
        *result = -1;
        return S_OK;
    }
    const TypedPassword oldText(oldPassword);
    const TypedPassword newText(newPassword);
    int status = 0;
    const HRESULT hr =
        connection.ChangeDBUserPassword(oldText.text.c_str(), newText.text.c_str(), status);
    *result = status;
    return hr;
}
