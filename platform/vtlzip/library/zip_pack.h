#pragma once
// Packing files into a zip archive (the library's zip entry). Any thread; nothing is shared.

#include "platform/vtlzip/library/zip_arguments.h"

namespace vtlzip {

// Adds the files (folders recursively) to the archive as the arguments say: kDone; kFileFailed
// when a file is missing or cannot be read (checked before the archive is opened, so it stays
// as it was); kArchiveFailed when the archive cannot be opened or written.
int PackFiles(const ZipArguments& arguments);

} // namespace vtlzip
