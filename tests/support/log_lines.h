#pragma once
// Test support: how many lines of a log file (errlog.err, dw_error.err) carry a code, and their
// texts.

#include <string>
#include <vector>

namespace testsupport {

// The number of places the code stands in the file as "(%05d)"; 0 for a missing file.
int LinesWithCode(const std::string& file, int code);
// The texts of the error-log lines of errlog.err that carry the code (after the code's mark, up
// to the errno part), in the order they were written.
std::vector<std::string> LoggedTexts(int code);

} // namespace testsupport
