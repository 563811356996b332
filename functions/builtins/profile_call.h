#pragma once
// The argument with which "___ProfileManager" calls the installed function "qyf_call" for the
// profile script "VANTREL_PROFILE.QYF", and the password a connect string carries. Plain
// functions; any thread.

#include <string>

namespace builtins {

struct ProfileCallParts {
    std::string mode;
    std::string connectString;
    std::string dbUser;
    std::string dbPassword;
    std::string rest;
};

// The mode word (leading blanks skipped, up to the next blank or tab) and the rest after the
// blanks that follow it; an empty mode for a blank text.
void SplitProfileArgument(const std::string& argument, std::string& mode, std::string& rest);

// VANTREL_PROFILE.QYF "<mode>" <connect string> "<user>" "<password>" <rest>, the connect string
// in double quotes when it holds none, in single quotes when it holds a double quote after its
// first character, and as it stands when it starts with one.
std::string ProfileCallArgument(const ProfileCallParts& parts);

} // namespace builtins
