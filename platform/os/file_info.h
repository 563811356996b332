#pragma once
// What the file system tells about one file, in the shape of the Windows find data: attribute
// bits, size and times. Read-only comes from the owner's write permission, hidden from a leading
// dot; the creation time is the birth time where the file system keeps one. Paths are the
// system's names (disk_path.h). Any thread.

#include "platform/com/win_types.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace platform::os {

// Attribute bits, with the Windows values.
constexpr DWORD kAttributeReadOnly = 0x01; // the owner may not write
constexpr DWORD kAttributeHidden = 0x02;   // the name begins with "."
constexpr DWORD kAttributeSystem = 0x04;   // neither a plain file nor a directory
constexpr DWORD kAttributeDirectory = 0x10;

struct FileData {
    std::string name; // the file-name part
    DWORD attributes = 0;
    std::int64_t size = 0;
    timespec creationTime{};  // birth time, else the modification time
    timespec lastWriteTime{}; // modification time
};

// Fills data from the status of path (links followed; a broken link reads as a system file);
// false, with errno set, when the path cannot be examined.
bool GetFileData(const char* path, FileData& data);
// The same for a path as the disk names it (a folder scan's entry), the name in the system's form.
bool GetFileDataOnDisk(const char* diskPath, FileData& data);
// Sets or clears the read-only attribute of path (links followed): the owner's write permission
// and no other bit. False, with errno set, when the attribute cannot be changed.
bool SetReadOnlyAttribute(const char* path, bool readOnly);

} // namespace platform::os
