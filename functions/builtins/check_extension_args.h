#pragma once
// The argument of "___CheckExtensionFlags": white-space separated words, of which one whose first
// 8 characters are "noupdate" (case ignored) switches the field updates off and one whose first
// 5 characters are "noacm" the server notification; other words are passed over. Plain function.

namespace builtins {

struct CheckExtensionArgs {
    bool update = true;
    bool notify = true;
};

CheckExtensionArgs ParseCheckExtensionArgs(const char* argument);

} // namespace builtins
