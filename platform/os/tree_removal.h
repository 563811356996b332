#pragma once
// The removal of a folder with everything in it, walked by descriptors: each entry is judged
// (fstatat, no link followed) in the open folder it was read from and removed relative to that
// folder; a folder is entered only through a descriptor opened without following a link and
// checked to be the folder judged. An entry that another process swaps for a link or for another
// folder between its judgement and its removal is therefore never followed: the walk removes what
// it judged, or leaves the entry and reports it, and never acts outside the tree. Any thread.

#include <functional>
#include <string>

namespace platform::os {

struct TreeRemoval {
    // Entries whose names the system cannot name (their system form holds "?") stay, reported
    // with EILSEQ; without it they go like the others.
    bool keepUnnamed = false;
    // Told of each entry that stays (the folder itself too): its path in the system's form (the
    // name given, then "/" and each name below) and the errno value (ESTALE: it changed between
    // its judgement and its removal; ENOTEMPTY: a folder of which something stayed).
    std::function<void(const std::string& path, int error)> stays;
};

// Removes the folder the name stands for (found as every name is, disk_path.h; the folder itself
// no link) with everything in it: a link is removed as the link. 0 when it is gone; else -1 with
// errno (ENOTDIR for a name that stands for no folder, a link to one included; else the first
// reason an entry stayed) and what could be removed gone.
int RemoveFolderAndEntries(const char* name, const TreeRemoval& how = {});

} // namespace platform::os
