// The named mutex as an exclusive file lock on a shared-memory object of the name: the lock
// belongs to the open file description, so a second handle in the same process conflicts as one
// of another process does, and the kernel drops it with the holder's last descriptor.
#include "platform/os/named_mutex.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::os {

namespace {

// The shared-memory object of a name: "/" and "%" are escaped; empty when the name is too long.
std::string ObjectName(const std::string& name) {
    std::string object = "/vantrel-mutex-" + std::to_string(getuid()) + "-";
    for (const char c : name) {
        if (c == '/' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            object += escaped;
        } else {
            object += c;
        }
    }
    return object.size() - 1 > NAME_MAX ? std::string() : object;
}

// Whether the descriptor's file is still the one the name leads to: a holder removes the name
// before it gives the lock back, so a lock taken on a removed file is no hold on the name.
bool StillNamed(int fd, const std::string& objectName) {
    struct stat held {};
    struct stat named {};
    const std::string path = "/dev/shm" + objectName;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name, Created& how) {
    how = Created::kFailed;
    const std::string objectName = ObjectName(name);
    if (name.empty() || objectName.empty()) {
        errno = name.empty() ? EINVAL : ENAMETOOLONG;
        return nullptr;
    }
    // A few rounds at most: each one that ends without a decision saw a holder give the name back.
    for (int round = 0; round < 100; ++round) {
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        int rc;
        do
            rc = flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            close(fd);
            if (error == EWOULDBLOCK)
                how = Created::kAlreadyExists;
            errno = error;
            return nullptr;
        }
        if (StillNamed(fd, objectName)) {
            how = Created::kHeld;
            return std::unique_ptr<NamedMutex>(new NamedMutex(fd, objectName));
        }
        close(fd);
    }
    errno = EAGAIN;
    return nullptr;
}

NamedMutex::NamedMutex(int fd, std::string objectName)
    : m_fd(fd), m_objectName(std::move(objectName)) {}

NamedMutex::~NamedMutex() {
    // The name goes while the lock is still held, so nobody takes a lock on a file about to go.
    shm_unlink(m_objectName.c_str());
    close(m_fd);
}

} // namespace platform::os
