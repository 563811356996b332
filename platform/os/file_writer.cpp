#include "platform/os/file_writer.h"

#include "platform/os/disk_path.h"
#include "platform/os/file_lock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <new>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace platform::os {
namespace {

// The file on disk that a write to the name changes: the entry the name stands for, or (links
// followed) the file a symbolic link points to. Empty, with errno set, when there is none to name.
std::string FileToReplace(const char* name, Link links) {
    const std::string path = DiskPath(name);
    if (path.empty() || links == Link::Replace)
        return path;
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The folder and the name of a path.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the new file in its folder that no entry has yet.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    return ".~vtl" + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp";
}

// Opens a file without a name in the folder, or, where the file system has none, a new named one
// (its name in temporary): the descriptor, or -1 with errno set.
int OpenTemporary(int folder, mode_t mode, std::string& temporary) {
    temporary.clear();
    const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName();
        const int named =
            openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (named >= 0 || errno != EEXIST)
            return named;
    }
    return -1;
}

// Gives the file without a name a name in the folder: 0 or an errno value.
int NameTemporary(int fd, int folder, std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName();
        if (linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        // Without /proc, the descriptor itself (which needs the right to link by descriptor).
        if (errno == ENOENT && linkat(fd, "", folder, temporary.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        const int error = errno;
        temporary.clear();
        return error;
    }
    temporary.clear();
    return EEXIST;
}

// Puts the named temporary file in the target's place: over an entry that is there, or only where
// there is none. 0 or an errno value.
int Place(int folder, const std::string& temporary, const std::string& name, Existing existing) {
    if (existing == Existing::Replace)
        return renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
    if (renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without the exclusive rename: a second link, which an entry there refuses.
    if (linkat(folder, temporary.c_str(), folder, name.c_str(), 0) != 0)
        return errno;
    unlinkat(folder, temporary.c_str(), 0);
    return 0;
}

// Flushes the folder's entries, so that a rename or a new name outlasts a crash: 0 or an errno
// value.
int FlushFolder(int folder) {
    const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) != 0 ? errno : 0;
    close(fd);
    return error;
}

// Whether a failure to copy an extended attribute leaves the file as the system may make it: an
// attribute that only a privileged process may set (a capability, a trusted or security one), or
// a file system that keeps none.
bool AttributeNotForUs(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP;
}

// Copies the extended attributes of the entry name of the folder (its access control list among
// them, which also sets the mode's group bits as its mask) to the open file: 0 or an errno value.
int CopyAttributes(int folder, const std::string& name, int to) {
    const std::string from = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    std::vector<char> names(1024);
    ssize_t length;
    while ((length = llistxattr(from.c_str(), names.data(), names.size())) < 0 && errno == ERANGE)
        names.resize(names.size() * 4);
    if (length < 0)
        return AttributeNotForUs(errno) || errno == ENOENT ? 0 : errno;
    std::vector<char> value(1024);
    for (const char* attribute = names.data(); attribute < names.data() + length;
         attribute += std::strlen(attribute) + 1) {
        ssize_t size;
        while ((size = lgetxattr(from.c_str(), attribute, value.data(), value.size())) < 0 &&
               errno == ERANGE)
            value.resize(value.size() * 4);
        if (size < 0) {
            if (AttributeNotForUs(errno) || errno == ENODATA)
                continue;
            return errno;
        }
        if (fsetxattr(to, attribute, value.data(), static_cast<size_t>(size), 0) != 0 &&
            !AttributeNotForUs(errno))
            return errno;
    }
    return 0;
}

// Whether the user is a member of the group: its primary group, or one that lists it.
bool InGroup(uid_t user, gid_t group) {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return false;
    if (found->pw_gid == group)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// Whether the new file (made: its owner and group as the process could set them, the old one's
// mode) takes from the old file's owner or group an access the old file gave them: the owner, when
// it is no longer the owner, keeps what others have and, where the old file has no access control
// list (whose entries the mode's group bits do not show) and it belongs to the group that is kept,
// the group's access; the group, when it is no longer the group, keeps what others have.
bool TakesAccess(const struct stat& old, const struct stat& made, int folder,
                 const std::string& name) {
    const mode_t owner = (old.st_mode >> 6) & 07;
    const mode_t group = (old.st_mode >> 3) & 07;
    const mode_t others = old.st_mode & 07;
    if (made.st_gid != old.st_gid && (group & ~others) != 0)
        return true;
    if (made.st_uid == old.st_uid || old.st_uid == 0) // nothing is taken from the superuser
        return false;
    mode_t kept = others;
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    const bool acl = lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
    if (!acl && made.st_gid == old.st_gid && InGroup(old.st_uid, old.st_gid))
        kept |= group;
    return (owner & ~kept) != 0;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    Abandon();
}

int ReplacingFile::Fail(int error) {
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    return m_error;
}

int ReplacingFile::Open(const char* target, mode_t newMode, Link link) {
    Abandon();
    m_error = 0;
    if (target == nullptr || *target == '\0')
        return m_error = ENOENT;
    const std::string path = FileToReplace(target, link);
    if (path.empty())
        return m_error = errno != 0 ? errno : ENOENT;
    std::string folder;
    SplitPath(path, folder, m_name);
    m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return m_error = errno;
    m_target = path;
    return Start(Existing::Replace, newMode, link);
}

int ReplacingFile::OpenAt(int folder, const char* name, Existing existing, mode_t newMode) {
    Abandon();
    m_error = 0;
    if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr)
        return m_error = EINVAL;
    m_folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0)
        return m_error = errno;
    m_name = m_target = name;
    return Start(existing, newMode);
}

// Opens the temporary file in the target's folder (m_folder, m_name set), with the mode and owner
// of the entry it replaces.
int ReplacingFile::Start(Existing existing, mode_t newMode, Link link) {
    m_existing = existing;
    m_replaces = false;
    struct stat old {};
    bool exists = fstatat(m_folder, m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A name that cannot be an entry (too long, say) fails here, before anything is written.
    if (!exists && errno != ENOENT)
        return Fail(errno);
    // A link that is replaced itself leaves nothing of it to keep.
    if (exists && S_ISLNK(old.st_mode) && link == Link::Replace)
        exists = false;
    if (exists && S_ISLNK(old.st_mode))
        return Fail(ELOOP);
    if (exists && S_ISDIR(old.st_mode))
        return Fail(EISDIR);
    // Only a file is replaced (never a device or a pipe), and only one the process may write, as
    // a write in place would be refused.
    if (exists && !S_ISREG(old.st_mode))
        return Fail(EINVAL);
    if (exists && faccessat(m_folder, m_name.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(errno);
    if (exists && existing == Existing::Keep)
        return Fail(EEXIST);
    m_fd = OpenTemporary(m_folder, newMode, m_temporary);
    if (m_fd < 0)
        return Fail(errno);
    if (!exists)
        return 0;
    m_replaces = true;
    // The owner is kept where the process may give the file away, else the group where it may
    // set it (a group it belongs to), so that those who shared the file keep it.
    if (fchown(m_fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM)
            return Fail(errno);
        if (fchown(m_fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
            return Fail(errno);
    }
    // A new file that would take from the old one's owner or group an access they had is refused
    // (a user who may write the file through its access control list or its group, but may not
    // give it away): it would lock them out of their file.
    struct stat made {};
    if (fstat(m_fd, &made) != 0)
        return Fail(errno);
    if (TakesAccess(old, made, m_folder, m_name))
        return Fail(EPERM);
    // The mode (after the owner, which may clear its set-id bits) and the attributes before any
    // contents, so that a private file never shows its new text to others.
    if (fchmod(m_fd, old.st_mode & 07777) != 0)
        return Fail(errno);
    if (const int error = CopyAttributes(m_folder, m_name, m_fd))
        return Fail(error);
    return 0;
}

int ReplacingFile::Write(const void* data, size_t size) {
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error != 0)
        return m_error;
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(m_fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail(errno);
        if (written == 0)
            return Fail(ENOSPC);
        next += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int ReplacingFile::Commit(Flush flush) {
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error == 0 && flush == Flush::ToDisk && fsync(m_fd) != 0)
        Fail(errno);
    if (const int error = Stage())
        return error;
    if (const int error = Place())
        return error;
    const int flushed = flush == Flush::ToDisk ? FlushFolder(m_folder) : 0;
    Release();
    return m_error = flushed;
}

int ReplacingFile::Stage() {
    if (m_fd < 0)
        return Fail(EBADF);
    // A file without a name stays open and unnamed until it is placed, so that a writer killed
    // before then leaves nothing of it; a named one is closed now.
    if (m_error == 0 && !m_temporary.empty()) {
        if (close(m_fd) != 0)
            Fail(errno);
        m_fd = -1;
    }
    if (m_error != 0) {
        const int error = m_error;
        Abandon();
        return m_error = error;
    }
    return 0;
}

int ReplacingFile::Place() {
    // The staged file without a name gets one beside the target just before the rename.
    if (m_error == 0 && m_fd >= 0) {
        if (m_temporary.empty())
            if (const int error = NameTemporary(m_fd, m_folder, m_temporary))
                Fail(error);
        if (close(m_fd) != 0)
            Fail(errno);
        m_fd = -1;
    }
    if (m_error == 0 && (m_folder < 0 || m_temporary.empty()))
        Fail(EBADF);
    // The rename under the file's lock (file_lock.h): a caller that holds it has the name still
    // stand for the file it locked, else the replace is refused, as it would undo a change it
    // never read; any other waits for whoever holds it (a best effort: a target whose lock cannot
    // be had, a link that is replaced itself, is renamed over all the same). A thread that holds
    // another file's lock (a move holds its source's) does not wait, as two such moves in
    // opposite directions would wait for each other for ever; the holder of the target's lock
    // then finds its name changed.
    FileLock own;
    if (m_error == 0 && m_lock != nullptr && !m_lock->StillNamed())
        Fail(EAGAIN);
    if (m_error == 0 && m_lock == nullptr)
        (void)own.LockAt(m_folder, m_name, !FileLock::ThreadHoldsALock());
    if (m_error == 0)
        if (const int error = platform::os::Place(m_folder, m_temporary, m_name, m_existing))
            Fail(error);
    own.Unlock();
    if (m_error != 0) {
        const int error = m_error;
        Abandon();
        return m_error = error;
    }
    m_temporary.clear();
    return 0;
}

int CommitStaged(const std::vector<ReplacingFile*>& files, size_t& placed) {
    placed = 0;
    // The folders, one of each, and whether the file system each is on was flushed already.
    struct Folder {
        int fd; // owned here, as a file that is abandoned closes its own
        dev_t device;
        ino_t inode;
    };
    std::vector<Folder> folders;
    int error = 0;
    for (ReplacingFile* file : files) {
        struct stat st {};
        if (error == 0 && fstat(file->m_folder, &st) != 0)
            error = errno;
        if (error != 0)
            break;
        const auto same = [&st](const Folder& f) {
            return f.device == st.st_dev && f.inode == st.st_ino;
        };
        if (std::any_of(folders.begin(), folders.end(), same))
            continue;
        const int fd = fcntl(file->m_folder, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            error = errno;
        else
            folders.push_back({fd, st.st_dev, st.st_ino});
    }
    // Every new file on the disk before any takes its target's place.
    std::vector<dev_t> flushed;
    for (const Folder& folder : folders) {
        if (error != 0)
            break;
        if (std::find(flushed.begin(), flushed.end(), folder.device) != flushed.end())
            continue;
        const int fd = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || syncfs(fd) != 0)
            error = errno;
        if (fd >= 0)
            close(fd);
        flushed.push_back(folder.device);
    }
    for (ReplacingFile* file : files) {
        if (error == 0)
            error = file->Place();
        if (error != 0)
            file->Abandon();
        else
            ++placed;
    }
    // The renames on the disk: each folder once, while its descriptor is still held.
    for (const Folder& folder : folders) {
        const int folderError = placed > 0 ? FlushFolder(folder.fd) : 0;
        if (error == 0)
            error = folderError;
        close(folder.fd);
    }
    for (ReplacingFile* file : files)
        file->Release();
    return error;
}

void ReplacingFile::Abandon() {
    const int error = errno;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        unlinkat(m_folder, m_temporary.c_str(), 0);
    m_temporary.clear();
    Release();
    errno = error;
}

void ReplacingFile::Release() {
    if (m_folder >= 0)
        close(m_folder);
    m_folder = -1;
}

int ReplaceFileContents(const char* target, std::string_view text, Flush flush) {
    ReplacingFile file;
    if (const int error = file.Open(target))
        return error;
    if (const int error = file.Write(text))
        return error;
    return file.Commit(flush);
}

AppendingFile::~AppendingFile() {
    Abandon();
}

int AppendingFile::Fail(int error) {
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    return m_error;
}

int AppendingFile::Open(const char* target, mode_t newMode) {
    Abandon();
    m_error = 0;
    m_newMode = newMode;
    m_held.clear();
    m_start = m_end = -1;
    m_interleaved = false;
    if (target == nullptr || *target == '\0')
        return m_error = ENOENT;
    std::string path = DiskPath(target);
    if (path.empty())
        return m_error = errno != 0 ? errno : ENOENT;
    // Absolute, so that the file of the name is found again whatever folder is current then.
    if (path[0] != '/') {
        char current[PATH_MAX];
        if (getcwd(current, sizeof current) == nullptr)
            return m_error = errno;
        path = std::string(current) + "/" + path;
    }
    return OpenOnDisk(path);
}

// Opens the file of the path on disk (made when missing) for appending.
int AppendingFile::OpenOnDisk(const std::string& path) {
    m_made = false;
    // An entry that is no file is refused before it is opened: opening a pipe waits for a reader.
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        return m_error = EISDIR;
    if (exists && !S_ISREG(status.st_mode))
        return m_error = EINVAL;
    // Without waiting, should a pipe have taken the name meanwhile; O_EXCL first, to know whether
    // this append made the file.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    m_fd = exists ? -1 : open(path.c_str(), flags | O_CREAT | O_EXCL, m_newMode);
    m_made = m_fd >= 0;
    if (m_fd < 0 && (exists || errno == EEXIST))
        m_fd = open(path.c_str(), flags);
    if (m_fd < 0)
        return m_error = errno;
    const int error = fstat(m_fd, &status) != 0             ? errno
                      : S_ISDIR(status.st_mode)             ? EISDIR
                      : !S_ISREG(status.st_mode)            ? EINVAL
                      : fcntl(m_fd, F_SETFL, O_APPEND) != 0 ? errno
                                                            : 0;
    if (error != 0) {
        close(m_fd);
        m_fd = -1;
        return m_error = error;
    }
    std::string name;
    SplitPath(path, m_folder, name);
    m_path = path;
    return 0;
}

// Writes the data at the end of the file, noting where this append's bytes lie, under the
// appenders' lock of the file.
int AppendingFile::WriteOut(const char* data, size_t size) {
    OpenFileLock lock(m_fd);
    // The file this append found is no longer the file of its name: removed meanwhile (by a
    // failed append that had made it, or a move that took its text along), or replaced. Under
    // the lock no writer of the system changes the name, so the look holds until the write.
    // An append that has not written yet appends to the file of the name again; one whose text
    // went partly with the old file fails rather than leave the rest where nobody finds it.
    struct stat status {};
    struct stat named {};
    const bool moved = fstat(m_fd, &status) == 0 &&
                       (status.st_nlink == 0 ||
                        (stat(m_path.c_str(), &named) != 0
                             ? errno == ENOENT
                             : named.st_dev != status.st_dev || named.st_ino != status.st_ino));
    if (moved && m_start >= 0)
        return Fail(ESTALE);
    if (moved) {
        lock.Release();
        close(m_fd);
        m_fd = -1;
        if (const int error = OpenOnDisk(std::string(m_path)))
            return Fail(error);
        return WriteOut(data, size);
    }
    while (size > 0) {
        const ssize_t written = write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail(errno);
        if (written == 0)
            return Fail(ENOSPC);
        const off_t end = lseek(m_fd, 0, SEEK_CUR);
        if (end < 0)
            return Fail(errno);
        const off_t start = end - static_cast<off_t>(written);
        if (m_start < 0)
            m_start = start;
        else if (start != m_end)
            m_interleaved = true;
        m_end = end;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

int AppendingFile::Write(const void* data, size_t size) {
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error != 0)
        return m_error;
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const size_t taken = std::min(size, kAppendPiece - m_held.size());
        try {
            m_held.append(next, taken);
        } catch (const std::bad_alloc&) {
            return Fail(ENOMEM);
        }
        next += taken;
        size -= taken;
        if (m_held.size() == kAppendPiece) {
            if (const int error = WriteOut(m_held.data(), m_held.size()))
                return error;
            m_held.clear();
        }
    }
    return 0;
}

int AppendingFile::Commit(Flush flush) {
    if (m_fd < 0)
        return Fail(EBADF);
    if (m_error == 0 && !m_held.empty() && WriteOut(m_held.data(), m_held.size()) == 0)
        m_held.clear();
    if (m_error == 0 && flush == Flush::ToDisk && fsync(m_fd) != 0)
        Fail(errno);
    if (m_error == 0 && flush == Flush::ToDisk && m_made) {
        const int folder = open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || FlushFolder(folder) != 0)
            Fail(errno != 0 ? errno : EIO);
        if (folder >= 0)
            close(folder);
    }
    if (m_error != 0) {
        const int error = m_error;
        Abandon();
        return m_error = error;
    }
    const int closed = close(m_fd) != 0 ? errno : 0;
    m_fd = -1;
    return m_error = closed;
}

void AppendingFile::Abandon() {
    if (m_fd < 0)
        return;
    const int error = errno;
    {
        // Only this append's own bytes, and only while they are still the file's end: what
        // another appender put after them, or between them, stays. The appenders' lock keeps any
        // other from appending between the look at the end and the cut.
        const OpenFileLock lock(m_fd);
        struct stat status {};
        if (lock.Held() && !m_interleaved && fstat(m_fd, &status) == 0) {
            if (m_start >= 0 && status.st_size == m_end && ftruncate(m_fd, m_start) == 0)
                status.st_size = m_start;
            // A file this append made goes again while nobody wrote to it.
            struct stat named {};
            if (m_made && status.st_size == 0 && lstat(m_path.c_str(), &named) == 0 &&
                named.st_dev == status.st_dev && named.st_ino == status.st_ino)
                unlink(m_path.c_str());
        }
    }
    close(m_fd);
    m_fd = -1;
    m_held.clear();
    errno = error;
}

int AppendFileContents(const char* target, std::string_view text, Flush flush, mode_t newMode) {
    AppendingFile file;
    if (const int error = file.Open(target, newMode))
        return error;
    if (const int error = file.Write(text))
        return error;
    return file.Commit(flush);
}

} // namespace platform::os
