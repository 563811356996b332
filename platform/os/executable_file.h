#pragma once
// Whether a path names a program that this platform starts by itself: a regular file with
// execute permission (programs here carry no extension that would tell). Paths as in
// native_path.h; no state, any thread.

namespace platform::os {

// False for null, a missing file, a directory or a file without any execute bit.
bool IsExecutableFile(const char* path);

} // namespace platform::os
