#pragma once
// Test support: names crossing between the system and the disk the way the system crosses them.
// The system names files in code page 1252 (a module's file, a search path, a name handed to
// it); std::filesystem, the C library and the test program's own folder speak the disk's UTF-8.
// A test hands the system a path on disk through SystemNameOf and opens a name the system gave
// through DiskPathOf, so that it passes from a checkout whose path holds a blank, "ü" or "Ü".

#include <filesystem>
#include <string>

namespace testsupport {

// The path on disk of a name as the system gives it (platform::os::DiskPath); empty for a name
// that stands for no name on disk (one that holds "?").
std::filesystem::path DiskPathOf(const std::string& systemName);
// The system's name of a path on disk (platform::os::SystemName).
std::string SystemNameOf(const std::filesystem::path& diskPath);

// The folder of the running test program, on disk.
std::filesystem::path ProgramFolder();
// The folder of the module file the system's code is linked into, on disk.
std::filesystem::path ModuleFolder();

} // namespace testsupport
