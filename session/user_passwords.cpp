// The session's user texts that the login fills (full name, active group, password text) and the
// two password changes a client asks for, each on a temporary default connection.
#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "database/connection_factory.h"
#include "database/password_form.h"
#include "platform/com/code_page.h"

#include <string.h>

namespace {

// A typed password as 8-bit text, forgotten when it goes. A password with a character outside
// the code page has no such text (exact false, text empty): every such character would become
// '?', and the password one that other texts match as well.
struct TypedPassword {
    explicit TypedPassword(BSTR password)
        : exact(platform::com::WideToAnsiExact(
              std::u16string_view(password ? password : u"", SysStringLen(password)), text)) {}
    ~TypedPassword() { explicit_bzero(text.data(), text.size()); }
    std::string text;
    bool exact;
};

// True for a new password that has its 8-bit text and fits the cipher; else the refusal is
// logged and told to the user, naming the rule and not the password.
bool AcceptsNewPassword(CVANTRELUser& session, BSTR password, const char* what) {
    const char* rule = database::NewPasswordRule(
        std::u16string_view(password ? password : u"", SysStringLen(password)));
    if (rule == nullptr)
        return true;
    errplog(1, "The new %s of user \"%s\" is refused: %s.", what, session.GetUserIDRef().c_str(),
            rule);
    session.ErrorMessageF("The new %s is refused: %s. The password was not changed.", what, rule);
    return false;
}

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
    const TypedPassword oldText(oldPassword);
    const TypedPassword newText(newPassword);
    // An old password outside the code page cannot be the user's: it is refused as a wrong one.
    if (AcceptsNewPassword(*this, newPassword, "password") && oldText.exact) {
        CVantrelConnection connection(this, database::kDefaultConnectionName);
        if (connection.Reconnect())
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
    const TypedPassword oldText(oldPassword);
    const TypedPassword newText(newPassword);
    if (!AcceptsNewPassword(*this, newPassword, "database password") || !oldText.exact) {
        *result = -1;
        return S_OK;
    }
    CVantrelConnection connection(this, database::kDefaultConnectionName);
    if (!connection.Reconnect()) {
        *result = -1;
        return S_OK;
    }
    int status = 0;
    const HRESULT hr =
        connection.ChangeDBUserPassword(oldText.text.c_str(), newText.text.c_str(), status);
    *result = status;
    return hr;
}
