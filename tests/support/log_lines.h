#pragma once
// Test support: how many lines of a log file (errlog.err, dw_error.err) carry a code, and the
// messages of the error-log lines of one code.

#include <string>
#include <vector>

namespace testsupport {

// The number of places the code stands in the file as "(%05d)"; 0 for a missing file.
int LinesWithCode(const std::string& file, int code);

// The messages (text after the code, without the ", errno=" end) of the lines of errlog.err in
// the current directory that carry the code.
std::vector<std::string> LogMessages(int code);

} // namespace testsupport
