#pragma once
// Test support: a text split into its lines.

#include <string>
#include <vector>

namespace testsupport {

// The lines of the text, without their ends; a last line without an end counts, an empty text has
// none.
std::vector<std::string> Lines(const std::string& text);

} // namespace testsupport
