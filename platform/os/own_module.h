#pragma once
// The file of the module this code is linked into (the server module when it is loaded as a
// shared library), found with dladdr once per process. Any thread.

#include <string>

namespace platform::os {

// The full path of this module's file; empty when it cannot be had.
std::string OwnModuleFile();

} // namespace platform::os
