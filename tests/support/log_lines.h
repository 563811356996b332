#pragma once
// Test support: how many lines of a log file (errlog.err, dw_error.err) carry a code.

#include <string>

namespace testsupport {

// The number of places the code stands in the file as "(%05d)"; 0 for a missing file.
int LinesWithCode(const std::string& file, int code);

} // namespace testsupport
