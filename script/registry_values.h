#pragma once
// String values read from the registry for scripts and the program paths. Never an error: a
// missing key or value, a value that is no string, a value longer than the 1024-byte read buffer
// or an unreadable registry gives an empty text. Any thread (the registry locks for itself).

#include <string>

// The string value of the key path below HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE; a null or empty value name reads the key's default value. An expandable
// string comes with its %NAME% references expanded from the process environment when the
// expansion fits in 1024 characters, else as stored. otherType, when given, is set when the value
// was read but is no string value (so the caller can tell it from a missing one), else left as it
// is.
std::string reg_hkcr_value(const char* keyPath, const char* valueName, bool* otherType = nullptr);
std::string reg_hkcu_value(const char* keyPath, const char* valueName, bool* otherType = nullptr);
// The 64-bit view first, then the default view when that gives an empty text, so that a value
// is found in either place an installer may have written it.
std::string reg_hklm_value(const char* keyPath, const char* valueName, bool* otherType = nullptr);
// view 1: the 64-bit registry view; 0: the default view, which for this 32-bit program is the
// 32-bit view (keys below SOFTWARE kept under SOFTWARE\WOW6432Node).
std::string reg_hklm_view_value(const char* keyPath, const char* valueName, int view,
                                bool* otherType = nullptr);
