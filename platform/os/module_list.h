#pragma once
// The modules loaded in this process: the executable first, then every shared object in the
// order the dynamic loader lists them, each by its full path. Any thread; no lock.

#include <string>
#include <vector>

namespace platform::os {

// Objects without a file (the kernel's vdso) are left out.
std::vector<std::string> LoadedModulePaths();

} // namespace platform::os
