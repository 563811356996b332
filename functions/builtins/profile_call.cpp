/*
 * Cuts a profile call's argument into a mode word and a rest, and joins mode, connection data and
 * rest into the one argument line that the profile script is called with.
 */
#include "functions/builtins/profile_call.h"

namespace builtins {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Blanks at the end stay in the rest: "  Edit a b " gives the mode "Edit" and the rest "a b ".
void SplitProfileArgument(const std::string& argument, std::string& mode, std::string& rest) {
    std::size_t i = 0;
    while (i < argument.size() && IsBlank(argument[i]))
        ++i;
    const std::size_t start = i;
    while (i < argument.size() && !IsBlank(argument[i]))
        ++i;
    mode = argument.substr(start, i - start);
    while (i < argument.size() && IsBlank(argument[i]))
        ++i;
    rest = argument.substr(i);
}

std::string ProfileCallArgument(const ProfileCallParts& parts) {
    const std::string& connect = parts.connectString;
    // An empty connect string takes the last case and becomes "", which keeps its place among the
    // words.
    const char* quote = !connect.empty() && connect.front() == '"' ? ""
                        : connect.find('"') != std::string::npos   ? "'"
                                                                   : "\"";
    return "VANTREL_PROFILE.QYF \"" + parts.mode + "\" " + quote + connect + quote + " \"" +
           parts.dbUser + "\" \"" + parts.dbPassword + "\" " + parts.rest;
}

} // namespace builtins
