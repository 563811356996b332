#pragma once
// The names of archive entries as they are on disk (UTF-8). An archive marks UTF-8 names with its
// language-encoding flag; an unmarked name is UTF-8 when it reads as UTF-8, and otherwise code
// page 1252, the system's own (as archives made on Windows with the system's names hold them).

#include <string>
#include <zip.h>

namespace vtlzip {

// The name of the archive's entry at index on disk; empty when the archive cannot give it.
std::string EntryNameOnDisk(zip_t* archive, zip_uint64_t index);

} // namespace vtlzip
