#pragma once
// SemaphoreFile: a lock file that serialises work between processes and threads through the file
// system. Creating the file exclusively is the atomic step; a file older than the time-out counts
// as left behind by a holder that died and is taken over (judged and removed under the file's lock,
// platform/os/file_lock.h, so two that take over at once never both hold it), and a release removes
// only the file this object made. One object belongs to one thread.

#include <cstdint>
#include <string>
#include <sys/stat.h>

class SemaphoreFile {
public:
    // Not held, time-out 86400 s (one day); null texts count as empty.
    SemaphoreFile(const char* path, const char* content);
    // Releases a held lock file.
    virtual ~SemaphoreFile();
    SemaphoreFile(const SemaphoreFile&) = delete;
    SemaphoreFile& operator=(const SemaphoreFile&) = delete;

    // false for an empty text (content unchanged).
    bool SetContent(const char* text);
    // The age in seconds after which an existing lock file is stale.
    void SetTimeout(std::int64_t seconds);
    // true when the lock file is held afterwards: created now (holding the content, or "-"
    // without one) or already held. A file that is not stale, or that cannot be examined or
    // deleted, gives false at once; there is no waiting.
    bool Lock();
    // When held: deletes the lock file and is no longer held; true when the file was deleted.
    bool Release();
    // The errno of the last failed creation, 0 after a successful one.
    int LastError() const { return m_lastError; }

private:
    bool Create();
    bool IsStale() const;

    std::string m_path;
    struct stat m_made {}; // the file this object made, as it was made
    std::string m_content;
    int m_lastError = 0;
    bool m_held = false;
    std::int64_t m_timeout = 86400;
};
