#pragma once
// The names of the archive library's arguments (the system's, code page 1252) as the file system
// holds them, found through the module's boundary of names (platform/os/disk_path.h): UTF-8, an
// existing file or folder found as the boundary finds it (so "DRAWING.TXT" is "drawing.txt" when
// that is the file), a missing one named as written. A name the boundary refuses (one holding
// "?", the mark of a character outside the code page) refuses the call. Reads the file system.

#include "platform/vtlzip/library/zip_arguments.h"

namespace vtlzip {

// kDone with every name of the arguments in its form on disk, or kBadArguments (with the reason)
// for the first name the boundary refuses; the arguments are then left half converted.
int ZipNamesOnDisk(ZipArguments& arguments);
int UnzipNamesOnDisk(UnzipArguments& arguments);

} // namespace vtlzip
