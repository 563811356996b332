#pragma once
// Test support: the names of the registry, so that a test over every public function or every
// ___Shell command covers a new one without naming it. The lists are made anew on each call, in
// registration order.

#include <string>
#include <vector>

namespace testsupport {

// The session's public functions, as the function list registers them.
std::vector<std::string> RegisteredFunctions();

// The ___Shell commands, as the shell's command list registers them.
std::vector<std::string> RegisteredShellCommands();

} // namespace testsupport
