#pragma once
// Universal network names of paths, as a network drive's path resolves to "//server/share/...":
// a path is looked up in the mount table (the text of /proc/self/mountinfo), and a path on a
// cifs, smb3, nfs or nfs4 mount gets the mount's server and share followed by the rest of the
// path. The reader of the table may be replaced (tests hand their own table in); it is kept
// behind a lock, so any thread may ask.

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// The universal name of an absolute path without "." or ".." parts, found in the mount table's
// text: the mount whose mount point holds the path (the longest such mount point, the last line
// among equals) decides. Its source, with the mount's root inside the source when that is not
// "/", then the path's rest behind the mount point: "//server/share" for cifs and smb3 sources
// (backslashes written as slashes), "//server/export" for nfs and nfs4 sources "server:/export".
// None for a path on a mount of another kind, on no listed mount, or with a source of another
// form. Lines that do not hold the fields of the table's form are passed over; "\ooo" escapes
// of the table are read as the bytes they stand for.
std::optional<std::string> UniversalNameInMounts(const std::string& path,
                                                 std::string_view mountTable);

// The text of the process's mount table: what the reader set by SetMountTableReader gives, else
// /proc/self/mountinfo ("" when it cannot be read).
std::string ReadMountTable();
// Replaces the reader of the mount table; null brings back /proc/self/mountinfo.
using MountTableReader = std::string (*)();
void SetMountTableReader(MountTableReader reader);

// The universal name of a file's path: a path beginning with two slashes or two backslashes as it
// stands; otherwise the resolved path (links followed) looked up in ReadMountTable's text. None
// when the path cannot be resolved or lies on no network mount.
std::optional<std::string> UniversalName(const char* path);
// The same, looked up in the given text of the mount table (read once for many paths).
std::optional<std::string> UniversalName(const char* path, const std::string& mounts);

} // namespace platform::os
