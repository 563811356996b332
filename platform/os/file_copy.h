#pragma once
// Copying one file's contents in the manner of the Windows file copy: the target is created or
// overwritten and gets the source's permission bits and modification time. Both are the system's
// names (disk_path.h). Any thread.

namespace platform::os {

// 0, or the errno of the step that failed (a target left half written is not removed).
int CopyFileContents(const char* source, const char* target);

} // namespace platform::os
