#include "platform/os/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace platform::os {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The exclusive lock of the descriptor, waited for or not: 0 when it is held, EWOULDBLOCK when
// another holds it (without waiting), else the file system keeps no locks (the caller then goes
// on without one).
int LockDescriptor(int fd, bool wait = true) {
    int locked;
    while ((locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return locked == 0 ? 0 : errno == EWOULDBLOCK ? EWOULDBLOCK : ENOLCK;
}

// The files (and folders) whose lock this thread holds, with the number of its objects that hold
// each: a lock the thread takes again (a writer called by the holder of the lock) counts as held
// at once, as flock locks of two descriptors would exclude each other and the thread would wait
// for itself.
struct HeldLock {
    dev_t device;
    ino_t inode;
    int count;
};
thread_local std::vector<HeldLock> t_held;

HeldLock* HeldHere(const struct stat& file) {
    for (HeldLock& held : t_held)
        if (held.device == file.st_dev && held.inode == file.st_ino)
            return &held;
    return nullptr;
}

void NoteHeld(const struct stat& file) {
    if (HeldLock* held = HeldHere(file))
        ++held->count;
    else
        t_held.push_back({file.st_dev, file.st_ino, 1});
}

void ForgetHeld(dev_t device, ino_t inode) {
    for (auto held = t_held.begin(); held != t_held.end(); ++held) {
        if (held->device == device && held->inode == inode) {
            if (--held->count == 0)
                t_held.erase(held);
            return;
        }
    }
}

// How often a lock is taken again on a name that other writers keep replacing, before the
// caller is told to try later.
constexpr int kAttempts = 1000;

} // namespace

int FileLock::Lock(const std::string& path) {
    Unlock();
    m_name = path;
    m_follow = true;
    return Take(true, true);
}

int FileLock::LockAt(int folder, const std::string& name, bool wait) {
    Unlock();
    m_folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0)
        return errno;
    m_name = name;
    m_follow = false;
    return Take(false, wait);
}

bool FileLock::ThreadHoldsALock() {
    return !t_held.empty();
}

void FileLock::Unlock() {
    if (m_fd >= 0) {
        ForgetHeld(m_locked.st_dev, m_locked.st_ino);
        close(m_fd); // gives the lock back, unless this thread held it already
    }
    m_fd = -1;
    if (m_folder >= 0)
        close(m_folder);
    m_folder = -1;
    m_exists = false;
}

int FileLock::Look(struct stat& status, bool follow) const {
    const int base = m_folder >= 0 ? m_folder : AT_FDCWD;
    return fstatat(base, m_name.c_str(), &status, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0
                                                                                         : errno;
}

int FileLock::Take(bool follow, bool wait) {
    const int base = m_folder >= 0 ? m_folder : AT_FDCWD;
    const int noFollow = follow ? 0 : O_NOFOLLOW;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        struct stat named {};
        const int look = Look(named, follow);
        if (look != 0 && look != ENOENT)
            return look;
        const bool exists = look == 0;
        if (exists && S_ISDIR(named.st_mode))
            return EISDIR;
        // Never opened: a pipe would wait for its other end, a device might act on an open.
        if (exists && !S_ISREG(named.st_mode))
            return EINVAL;
        int fd = -1;
        if (exists) {
            const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow;
            fd = openat(base, m_name.c_str(), O_RDONLY | flags);
            if (fd < 0 && errno == EACCES)
                fd = openat(base, m_name.c_str(), O_WRONLY | flags);
        } else if (m_folder >= 0) {
            fd = openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            const size_t slash = m_name.find_last_of('/');
            const std::string folder = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : m_name.substr(0, slash);
            fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0 && exists && (errno == ENOENT || errno == ELOOP || errno == ENXIO))
            continue; // the name changed between the look and the open
        // A folder that is not there (or not to be read) holds no file that anyone could write.
        const bool noFolder = !exists && (errno == ENOENT || errno == ENOTDIR);
        if (fd < 0 && errno != EACCES && !noFolder)
            return errno;
        struct stat locked {};
        if (fd >= 0 && (fstat(fd, &locked) != 0 || (exists && !S_ISREG(locked.st_mode)))) {
            const int error = exists && !S_ISREG(locked.st_mode) ? EINVAL : errno;
            close(fd);
            return error;
        }
        // A file or folder the process may not open, or a file system without locks: nothing to
        // wait for. One this thread holds already is not waited for either.
        const int taken = fd < 0 || HeldHere(locked) != nullptr ? 0 : LockDescriptor(fd, wait);
        if (taken == EWOULDBLOCK) {
            close(fd);
            return EWOULDBLOCK;
        }
        if (fd < 0 || taken != 0) {
            if (fd >= 0)
                close(fd);
            m_exists = exists;
            m_file = named;
            return 0;
        }
        // The name must still stand for what was locked: a writer that replaced or removed the
        // file meanwhile gave its lock back after the change.
        struct stat now {};
        const int again = Look(now, follow);
        if (exists ? again == 0 && SameFile(now, locked) : again == ENOENT) {
            NoteHeld(locked);
            m_locked = locked;
            m_fd = fd;
            m_exists = exists;
            m_file = exists ? locked : named;
            return 0;
        }
        close(fd);
    }
    return EAGAIN;
}

bool FileLock::StillNamed() const {
    struct stat now {};
    const int look = Look(now, m_follow);
    return m_exists ? look == 0 && SameFile(now, m_file) : look == ENOENT;
}

int FileLock::Remove() const {
    if (!m_exists)
        return ENOENT;
    if (!StillNamed())
        return ESTALE;
    const int base = m_folder >= 0 ? m_folder : AT_FDCWD;
    return unlinkat(base, m_name.c_str(), 0) == 0 ? 0 : errno;
}

OpenFileLock::OpenFileLock(int fd) : m_fd(fd) {
    if (fstat(m_fd, &m_file) != 0)
        return;
    m_nested = HeldHere(m_file) != nullptr;
    m_held = m_nested || LockDescriptor(m_fd) == 0;
    if (m_held)
        NoteHeld(m_file);
}

void OpenFileLock::Release() {
    if (m_held) {
        ForgetHeld(m_file.st_dev, m_file.st_ino);
        if (!m_nested)
            flock(m_fd, LOCK_UN);
    }
    m_held = false;
}

} // namespace platform::os
