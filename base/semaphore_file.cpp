#include "base/semaphore_file.h"

#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/file_info.h"
#include "platform/os/file_lock.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

SemaphoreFile::SemaphoreFile(const char* path, const char* content)
    : m_path(empty(path) ? std::string() : platform::os::NativePath(path)),
      m_content(content ? content : "") {}

SemaphoreFile::~SemaphoreFile() {
    if (m_held)
        Release();
}

bool SemaphoreFile::SetContent(const char* text) {
    if (empty(text))
        return false;
    m_content = text;
    return true;
}

void SemaphoreFile::SetTimeout(std::int64_t seconds) {
    m_timeout = seconds;
}

bool SemaphoreFile::Lock() {
    if (m_path.empty())
        return false;
    if (m_held)
        return true;
    if (Create())
        return true;
    // A stale file is judged and removed under its lock (platform/os/file_lock.h), and only while
    // its name still stands for it: two processes that both found it stale never remove the
    // file the first of them made meanwhile.
    {
        platform::os::FileLock lock;
        if (lock.Lock(platform::os::DiskPath(m_path.c_str())) != 0 || !lock.Exists() ||
            !IsStale() || lock.Remove() != 0)
            return false;
    }
    return Create();
}

bool SemaphoreFile::Release() {
    if (!m_held)
        return false;
    m_held = false;
    // Only the file this object made: one that took its place after a take-over stays.
    platform::os::FileLock lock;
    // By device and inode, and by the time of its last change, as a file made after this one
    // was removed may get its inode again.
    const struct stat& now = lock.File();
    if (lock.Lock(platform::os::DiskPath(m_path.c_str())) != 0 || !lock.Exists() ||
        now.st_dev != m_made.st_dev || now.st_ino != m_made.st_ino ||
        now.st_ctim.tv_sec != m_made.st_ctim.tv_sec ||
        now.st_ctim.tv_nsec != m_made.st_ctim.tv_nsec)
        return false;
    return lock.Remove() == 0;
}

bool SemaphoreFile::Create() {
    const int fd = platform::os::OpenFileDescriptor(m_path.c_str(),
                                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    const std::string_view text = m_content.empty() ? std::string_view("-") : m_content;
    // The file itself is the lock: a short write leaves it held all the same.
    const ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    if (fstat(fd, &m_made) != 0)
        m_made = {};
    close(fd);
    m_lastError = 0;
    m_held = true;
    return true;
}

// Stale when the file's creation time plus the time-out lies strictly before now.
bool SemaphoreFile::IsStale() const {
    platform::os::FileData data;
    if (!platform::os::GetFileData(m_path.c_str(), data))
        return false;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t expiry = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(data.creationTime.tv_sec), m_timeout,
                               &expiry))
        return m_timeout < 0;
    return expiry < now.tv_sec || (expiry == now.tv_sec && data.creationTime.tv_nsec < now.tv_nsec);
}
