#include "platform/vtlzip/library/archive_file.h"

#include "platform/os/file_lock.h"
#include "platform/os/file_writer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vtlzip {

namespace {

struct ArchiveFile {
    std::string path;   // the archive file on disk (a link's target)
    std::string folder; // its folder
    std::string name;   // its name in the folder
    int reading = -1;   // the existing archive; -1 when there is none
    zip_uint64_t size = 0;
    time_t modified = 0;
    zip_uint64_t offset = 0; // where reading goes on
    // The archive's lock, held from before it is read until the source is freed, so that two
    // processes that add to one archive do it one after the other, each from the other's result.
    platform::os::FileLock lock;
    platform::os::ReplacingFile writing;
    zip_error_t error;

    ArchiveFile() { zip_error_init(&error); }
    ~ArchiveFile() {
        if (reading >= 0)
            close(reading);
        zip_error_fini(&error);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // -1 with the error set from the errno value, for "return Fail(...)".
    zip_int64_t Fail(int code, int system) {
        zip_error_set(&error, code, system);
        return -1;
    }
};

// The file a write to the path changes: the path itself, or the file a symbolic link points to.
std::string FileToWrite(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

zip_int64_t Read(ArchiveFile& file, void* data, zip_uint64_t length) {
    if (file.reading < 0)
        return file.Fail(ZIP_ER_READ, ENOENT);
    for (;;) {
        const ssize_t read = pread(file.reading, data, length, static_cast<off_t>(file.offset));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return file.Fail(ZIP_ER_READ, errno);
        file.offset += static_cast<zip_uint64_t>(read);
        return read;
    }
}

zip_int64_t Stat(ArchiveFile& file, void* data, zip_uint64_t length) {
    if (file.reading < 0)
        return file.Fail(ZIP_ER_READ, ENOENT); // libzip makes a new archive
    if (length < sizeof(zip_stat_t))
        return file.Fail(ZIP_ER_INVAL, 0);
    zip_stat_t* status = static_cast<zip_stat_t*>(data);
    zip_stat_init(status);
    status->size = file.size;
    status->mtime = file.modified;
    status->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
}

zip_int64_t SeekWrite(ArchiveFile& file, void* data, zip_uint64_t length) {
    const zip_source_args_seek_t* seek =
        ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &file.error);
    if (seek == nullptr)
        return -1;
    if (lseek(file.writing.Descriptor(), seek->offset, seek->whence) < 0)
        return file.Fail(ZIP_ER_SEEK, errno);
    return 0;
}

// Starts the new archive in the archive's folder, opened now, so that a folder that cannot be
// had fails the writing of the archive.
zip_int64_t BeginWrite(ArchiveFile& file) {
    const int folder = open(file.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return file.Fail(ZIP_ER_TMPOPEN, errno);
    file.writing.WithLock(file.lock);
    const int error = file.writing.OpenAt(folder, file.name.c_str());
    close(folder);
    return error != 0 ? file.Fail(ZIP_ER_TMPOPEN, error) : 0;
}

zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    ArchiveFile& file = *static_cast<ArchiveFile*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        file.offset = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return Read(file, data, length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        return Stat(file, data, length);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file.error, data, length);
    case ZIP_SOURCE_FREE:
        delete &file;
        return 0;
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t offset =
            zip_source_seek_compute_offset(file.offset, file.size, data, length, &file.error);
        if (offset < 0)
            return -1;
        file.offset = static_cast<zip_uint64_t>(offset);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(file.offset);
    case ZIP_SOURCE_BEGIN_WRITE:
        return BeginWrite(file);
    case ZIP_SOURCE_WRITE:
        if (const int error = file.writing.Write(data, length))
            return file.Fail(ZIP_ER_WRITE, error);
        return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE:
        return SeekWrite(file, data, length);
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = lseek(file.writing.Descriptor(), 0, SEEK_CUR);
        return at < 0 ? file.Fail(ZIP_ER_TELL, errno) : at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        if (const int error = file.writing.Commit(platform::os::Flush::ToDisk))
            return file.Fail(ZIP_ER_WRITE, error);
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        file.writing.Abandon();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive left without entries is no archive: removed while it is still the one read.
        if (const int error = file.lock.Remove(); error != 0 && error != ENOENT)
            return file.Fail(ZIP_ER_REMOVE, error);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return file.Fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace

zip_source_t* ArchiveFileSource(const std::string& path, zip_error_t* error) {
    auto file = std::make_unique<ArchiveFile>();
    file->path = FileToWrite(path);
    const std::size_t slash = file->path.find_last_of('/');
    file->folder = slash == std::string::npos ? "."
                   : slash == 0               ? "/"
                                              : file->path.substr(0, slash);
    file->name = slash == std::string::npos ? file->path : file->path.substr(slash + 1);
    // Without waiting: an archive that is a pipe or a device, no file, is refused at once.
    if (const int refused = file->lock.Lock(file->path)) {
        zip_error_set(error, ZIP_ER_OPEN, refused);
        return nullptr;
    }
    file->reading = open(file->path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (file->reading >= 0 && (fstat(file->reading, &status) != 0 || !S_ISREG(status.st_mode))) {
        zip_error_set(error, ZIP_ER_OPEN, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return nullptr;
    }
    if (file->reading >= 0) {
        file->size = static_cast<zip_uint64_t>(status.st_size);
        file->modified = status.st_mtime;
    } else if (file->reading < 0 && errno != ENOENT) {
        zip_error_set(error, ZIP_ER_OPEN, errno);
        return nullptr;
    }
    zip_source_t* source = zip_source_function_create(Callback, file.get(), error);
    if (source != nullptr)
        file.release(); // the source frees it
    return source;
}

} // namespace vtlzip
