#pragma once
// Finding a file along directory lists: the base library's file search and the loader of the
// archive library share it. Plain function without state; any thread.

#include <cstddef>
#include <string>

namespace platform::os {

// The first candidate that exists as written: the trimmed name itself (relative to the current
// directory or absolute); else each directory of firstList, then of secondList, joined with the
// name's file-name part; else the file-name part alone. Only when none does, the first candidate
// in that order that names one entry without regard to case (disk_files.h). firstList is split at
// ";", secondList (the PATH variable) at ":"; entries are trimmed, a blank entry stands for the
// file-name part alone, a null list is skipped. "\" counts as "/". Empty when nothing exists; a
// candidate longer than maxLength is passed over, never cut.
std::string SearchAlongLists(const char* name, const char* firstList, const char* secondList,
                             std::size_t maxLength);

} // namespace platform::os
