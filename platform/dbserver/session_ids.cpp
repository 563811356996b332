#include "platform/dbserver/session_ids.h"

#include "platform/dbserver/server_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dbserver {

namespace {

constexpr int kFirstId = 51;
constexpr int kLastId = 32767;

} // namespace

SessionId::SessionId(const std::string& database_file) {
    // The lock file gets the database file's permissions: whoever may write the one may lock
    // the other.
    struct stat info {};
    const mode_t mode = stat(database_file.c_str(), &info) == 0 ? (info.st_mode & 0666) : 0600;
    m_fd = open((database_file + "-sessions").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (m_fd < 0)
        throw ServerError(ErrorKind::NoDatabase,
                          "The session lock file of the database cannot be opened.");
    for (int id = kFirstId; id <= kLastId; ++id) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = id;
        lock.l_len = 1;
        if (fcntl(m_fd, F_OFD_SETLK, &lock) == 0) {
            m_value = id;
            return;
        }
        if (errno != EAGAIN && errno != EACCES)
            break;
    }
    close(m_fd);
    throw ServerError(ErrorKind::Other, "No free server session id is left for the database.");
}

SessionId::~SessionId() {
    // Closing the descriptor releases the lock and with it the id.
    close(m_fd);
}

} // namespace platform::dbserver
