#pragma once
// The file copy of a support snapshot: a file within the size cap is copied whole; a larger one
// as the 12 characters "<<<<....>>>>" followed by its last cap bytes. An existing target is
// replaced and missing directories of the target are made. Ini files ("*.ini", case ignored)
// are copied without their database passwords (RemoveIniPasswords). Plain file work, any thread.

#include <cstdint>
#include <string>

namespace builtins {

inline constexpr std::uintmax_t kSnapshotTextCap = 2097152;
inline constexpr std::uintmax_t kSnapshotDumpCap = 67108864;
inline constexpr const char* kSnapshotCutMarker = "<<<<....>>>>";

// false (nothing written) when the source cannot be read or the target cannot be written.
bool CopyCapped(const std::string& source, const std::string& target, std::uintmax_t cap);
// Replaces the database passwords of the ini file in place: false when it cannot be read or
// written.
bool RemovePasswordsFromFile(const std::string& path);

} // namespace builtins
