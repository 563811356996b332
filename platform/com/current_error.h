#pragma once
// The calling thread's current error read as a text for a log line, leaving it current for the
// caller. Any thread; each reads its own.

#include <string>

namespace platform::com {

// The description of the calling thread's current error as an 8-bit text; empty when there is
// none.
std::string CurrentErrorDescription();

} // namespace platform::com
