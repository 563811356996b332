#pragma once
// Finding a path the way a file system that ignores the case of names would: each part of the
// path names the entry of its directory whose name equals it without regard to ASCII case. Paths
// are the system's names (code page 1252); the directories are read through disk_path.h. Plain
// functions without state; any thread.

#include <optional>
#include <string>

namespace platform::os {

// The path as it is on disk: the path itself when it exists as written; else the path with each
// part that does not exist as written replaced by the entry of its directory that equals it
// without regard to ASCII case (the first in name order when several do). "\" counts as "/";
// the separators, ".", ".." and the parts that exist as written are kept as they are. None when
// a part names no entry, and for an empty path.
std::optional<std::string> FindPathIgnoringCase(const std::string& path);
// The path found as above as far as its parts name entries; the part that names none and every
// part after it are kept as written. With lastAsWritten the last part is kept as written in any
// case (the name of an entry about to be made). The path itself when it exists as written.
std::string FindPathAsFarAsItGoes(const std::string& path, bool lastAsWritten);

} // namespace platform::os
