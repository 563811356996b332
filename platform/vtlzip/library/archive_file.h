#pragma once
// The archive file that zip reads and writes, as a libzip source: the existing archive is read
// from the file, and the new one is written as the module writes every file
// (platform/os/file_writer.h), into a file without a name beside it that takes the archive's
// place only when libzip commits it whole. A failure, or an end of the process while it is
// written, leaves the archive as it was and no temporary file. An archive that is a symbolic link
// keeps the link: the file it points to is replaced. The archive's lock (platform/os/file_lock.h)
// is held from the source's making until it is freed, so the archive read is the one replaced.
// Any thread; one source per archive.

#include <string>
#include <zip.h>

namespace vtlzip {

// A source for zip_open_from_source over the archive (a path on disk, which need not exist yet),
// or null with the error set when an existing archive cannot be opened for reading. The source
// owns what it opened.
zip_source_t* ArchiveFileSource(const std::string& path, zip_error_t* error);

} // namespace vtlzip
