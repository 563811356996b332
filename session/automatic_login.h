#pragma once
// Whether the automatic-login marker may stand in for a password: the session's ini enables it
// for the account the process runs as. No state; any thread (the ini on one thread at a time).

#include "script/qelenv.h"

#include <string>

class IniFile;

namespace session {

// Whether the password is the automatic-login marker (a null password is none).
bool IsAutoLoginMarker(const char16_t* password, unsigned length);

// True only when section AutoLogin of the ini (null: none) has an AutoLogin that, after "$"
// expansion with the environment, is a whole number other than 0, the process's account can be
// determined, its user name equals the login name and, when DomainName is not blank, its domain
// equals DomainName (case ignored in both comparisons, by the ANSI rules).
bool IsAutomaticLoginEnabled(IniFile* ini, const QELENV& environment, const std::string& loginName);

} // namespace session
