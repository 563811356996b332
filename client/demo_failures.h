#pragma once
// The demonstration's failed steps: each is printed as a line of its section, as PrintLine does,
// and counted, so that a demonstration with a failed step ends with a failure status. The
// demonstration runs on one thread.

#include <string_view>

// Prints the line of a step that failed (code page 1252) and counts it.
void PrintDemoFailure(std::string_view ansi);
// How many steps failed so far.
int DemoFailureCount();
