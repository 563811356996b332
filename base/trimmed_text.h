#pragma once
// A text without the blanks, tabs, carriage returns and line feeds around it.

#include <string>
#include <string_view>

namespace base {

std::string TrimmedText(std::string_view text);

} // namespace base
