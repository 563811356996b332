#pragma once
// Finding the files of one directory by a wildcard in the pattern's last part, in the manner of
// the Windows find-first/find-next: "*" any run, "?" one character, everything else itself, case
// kept (file names are case-sensitive here). The names are the system's (disk_path.h): a name on
// disk that has no form there, or holds "\", is listed with "?" and opens nothing. Plain
// functions; any thread.

#include "platform/os/file_info.h"

#include <string>
#include <vector>

namespace platform::os {

// true when the whole name matches the pattern; a pattern ending in ".*" also matches the name
// without an extension ("doc.*" matches "doc", "*.*" matches every name).
bool FileNameMatches(const char* name, const char* pattern);
// The entries of the pattern's directory (the current one when the pattern has no directory
// part) whose names match its last part, sorted by name; "." and ".." are never listed. Empty
// when the directory cannot be read or nothing matches. The pattern uses "/" as separator.
std::vector<FileData> FindFiles(const std::string& pattern);

} // namespace platform::os
