#pragma once
// Whether a file is held by someone else, for a platform without share modes: it cannot be opened
// for reading (for any reason but a missing file), another open file description holds a lock on
// it, or a process the caller may inspect has it open. Any thread.

namespace platform::os {

// true when path names a file that is in use as above; false for a missing file and a free one.
bool IsFileInUse(const char* path);

} // namespace platform::os
