#include "database/password_form.h"

#include "base/password_cipher.h"
#include "platform/com/code_page.h"

#include <string.h>
#include <strings.h>

namespace database {

namespace {

// Room of a cipher text with its NUL: passwords of up to 31 characters fit.
constexpr int kCipherRoom = 80;
// The cipher's result for an empty password (the buffer stays empty).
constexpr int kEmptyPassword = 3;

// A text that forgets what it held.
struct Wiped {
    ~Wiped() { explicit_bzero(text.data(), text.size()); }
    std::string text;
};

} // namespace

PasswordForm StoredPasswordForm(std::u16string_view password, std::string& cipher) {
    cipher.clear();
    Wiped plain;
    if (!platform::com::WideToAnsiExact(password, plain.text))
        return PasswordForm::kOutsideCodePage;
    if (plain.text.empty())
        return PasswordForm::kStored;
    char buffer[kCipherRoom] = {};
    const int result = CSWProtect::cipherPwd(
        plain.text.c_str(), static_cast<int>(plain.text.size()), buffer, kCipherRoom);
    if (result != 0 && result != kEmptyPassword)
        return PasswordForm::kNoCipherText;
    cipher = buffer;
    return PasswordForm::kStored;
}

const char* PasswordRule(PasswordForm form) {
    switch (form) {
    case PasswordForm::kOutsideCodePage:
        return kPasswordCodePageRule;
    case PasswordForm::kNoCipherText:
        return kPasswordLengthRule;
    default:
        return "";
    }
}

const char* NewPasswordRule(std::u16string_view password) {
    Wiped plain;
    if (!platform::com::WideToAnsiExact(password, plain.text))
        return kPasswordCodePageRule;
    return plain.text.size() > kMaxPasswordLength ? kPasswordLengthRule : nullptr;
}

bool IsUserTable(std::string_view table) {
    const size_t dot = table.rfind('.');
    const std::string object(dot == std::string_view::npos ? table : table.substr(dot + 1));
    return strcasecmp(object.c_str(), "VTL_USER") == 0;
}

} // namespace database
