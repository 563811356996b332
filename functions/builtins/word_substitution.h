#pragma once
// How an argument reader has the words it substitutes substituted: the function gives the word's
// substitution in the caller's context ("" when it gives nothing). Readers that need no context
// (tests, fuzz targets) pass a function of their own.

#include <functional>
#include <string>

namespace builtins {

using WordSubstitution = std::function<std::string(const char* word)>;

} // namespace builtins
