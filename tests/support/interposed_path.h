#pragma once
// The paths that the test program's stand-ins for the C library's file calls (fault_look.h,
// fault_remove.h, fault_rename.h) compare with the paths a test chose. Pure functions apart
// from reading the process's open folders; any thread.

#include <filesystem>
#include <string>

namespace testsupport {

// The path as an absolute one without "." and ".." (as it is when it cannot be made absolute).
std::filesystem::path AbsolutePath(const std::string& path);
// The path of a name below an open folder (AT_FDCWD: the current folder), as the process sees
// that folder now.
std::string PathBelow(int folder, const char* name);

} // namespace testsupport
