#pragma once
// The stored form of a user password: the cipher text (the password cipher with the
// installation's key) of its code page 1252 form, as the PASSWORD column of the user table holds
// it and the login compares it. A password with a character that the code page lacks, or too
// long for a cipher text, has none. Pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace database {

enum class PasswordForm {
    kStored,          // the cipher text, or the empty text for the empty password (none)
    kOutsideCodePage, // a character that code page 1252 lacks: it would stand for other texts too
    kNoCipherText,    // the cipher cannot take it: more than 31 characters, or no key
};

// What a user is told of a refused new password; neither names the password.
inline constexpr char kPasswordCodePageRule[] =
    "a password holds only characters of code page 1252 (Western European letters, digits and "
    "signs)";
inline constexpr char kPasswordLengthRule[] = "a password has at most 31 characters";
inline constexpr std::size_t kMaxPasswordLength = 31;

// The stored form of password into cipher (emptied unless kStored).
PasswordForm StoredPasswordForm(std::u16string_view password, std::string& cipher);

// The rule a refused password broke (one of the two texts above); empty for kStored.
const char* PasswordRule(PasswordForm form);

// The rule a new password breaks by its characters or its length, told before the cipher is
// asked (one of the two texts above); null when it breaks neither.
const char* NewPasswordRule(std::u16string_view password);

// True when a table name, with or without its owner part ("dbo.VTL_USER"), names the user table
// VTL_USER, without regard to case.
bool IsUserTable(std::string_view table);

} // namespace database
