#pragma once
// The names of a folder's entries without regard to ASCII case, for finding a name that does not
// exist as written. A folder's names are read once and kept, by the folder's identity (device
// and inode), while its modification and change times stay as they were: a folder of many
// entries is not read again for every name it lacks. A folder read within the clock tick of its
// last change may change again without a new time, so its names are read anew once the time
// since they were read exceeds eight times what the read took (a folder being filled costs at
// most an eighth more); the same holds after this process has noted a change of its own.
// Names here are as the disk gives them (UTF-8, "/"). Any thread; one mutex guards the kept names.

#include <string>
#include <vector>

namespace platform::os {

// The entries of the folder whose names equal name without regard to ASCII case, in name order
// (the name as written among them when it exists). False, with errno set, when the folder cannot
// be read.
bool NamesIgnoringCase(const std::string& folder, const std::string& name,
                       std::vector<std::string>& matches);
// Tells the kept names that this process has just made or removed the entry path, so that a
// folder being filled is not read again for each new name.
void NoteEntryMade(const std::string& path);
void NoteEntryRemoved(const std::string& path);

} // namespace platform::os
