#pragma once
// The filter that keeps the database password out of ini text that a support snapshot copies:
// every entry "DBPASSWORD=..." (key case and blanks around it ignored, in any section) keeps its
// key as written and gets the value "<<<removed>>>". Works line by line, so text that is no
// proper ini file passes with only such lines changed; line ends stay as they were.

#include <string>
#include <string_view>

namespace builtins {

std::string RemoveIniPasswords(std::string_view text);

} // namespace builtins
