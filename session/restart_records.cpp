#include "session/restart_records.h"

#include "base/error_log.h"
#include "platform/crypto/key_file.h"
#include "platform/crypto/sha256.h"
#include "platform/os/disk_files.h"
#include "platform/os/file_lock.h"
#include "platform/os/file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace session {

namespace {

constexpr const char* kFileName = "vantrel.restart";
constexpr int kSharedFile = 2;
constexpr std::size_t kDigestLength = 64;
constexpr std::size_t kMaxTimeDigits = 18;
// More than any number of records a window holds; a longer file is read to here.
constexpr std::size_t kMaxFileSize = std::size_t{1} << 20;

bool IsDigest(std::string_view text) {
    if (text.size() != kDigestLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Whether a record's time lies at most window seconds before now (one made after now does not).
bool IsFresh(const RestartRecord& record, std::int64_t now, std::int64_t window) {
    return record.time <= now && now - record.time <= window;
}

// The record file under its lock (platform/os/file_lock.h), the one every writer of the system
// takes for a file it changes from its old content: read, and replaced whole by a new file (never
// emptied first, so a failure or a crash leaves the old records), while the lock is held. A link in
// its place is refused, and no entry but a plain file is opened.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) {
        const std::filesystem::path file(path);
        const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
        m_name = file.filename().string();
        m_folder =
            platform::os::OpenFileDescriptor(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_locked = m_folder >= 0 && m_lock.LockAt(m_folder, m_name) == 0 && m_lock.Held();
    }
    ~LockedFile() {
        m_lock.Unlock();
        if (m_folder >= 0)
            close(m_folder);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Whether the lock is held, and the file is there unless it may be made.
    bool IsOpen(bool create) const { return m_locked && (create || m_lock.Exists()); }

    // Whether the file is a regular one that only its owner may read (or none yet, which is made
    // so); a file others may read is logged once per call.
    bool IsPrivate(const std::string& path) const {
        if (!m_lock.Exists())
            return true;
        const struct stat& status = m_lock.File();
        if (!S_ISREG(status.st_mode))
            return false;
        if ((status.st_mode & (S_IRGRP | S_IROTH)) == 0)
            return true;
        errplog(kSharedFile, "%s may be read by other users than its owner: restart tokens refused",
                path.c_str());
        return false;
    }

    bool ReadAll(std::string& text) const {
        text.clear();
        const int fd = m_lock.Descriptor();
        if (fd < 0)
            return !m_lock.Exists();
        char buffer[4096];
        for (off_t at = 0; text.size() < kMaxFileSize;) {
            const ssize_t got = pread(fd, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
        return true;
    }

    bool WriteAll(const std::string& text) const {
        platform::os::ReplacingFile file;
        file.WithLock(m_lock);
        return file.OpenAt(m_folder, m_name.c_str(), platform::os::Existing::Replace,
                           S_IRUSR | S_IWUSR) == 0 &&
               file.Write(text) == 0 && file.Commit(platform::os::Flush::ToDisk) == 0;
    }

private:
    int m_folder = -1;
    std::string m_name;
    platform::os::FileLock m_lock;
    bool m_locked = false;
};

std::string TextOf(const std::vector<RestartRecord>& records) {
    std::string text;
    for (const RestartRecord& record : records)
        text += record.digest + " " + std::to_string(record.time) + "\n";
    return text;
}

// The fresh records of the open file; false when it cannot be read.
bool ReadFresh(const LockedFile& file, std::int64_t now, std::int64_t window,
               std::vector<RestartRecord>& fresh) {
    std::string text;
    if (!file.ReadAll(text))
        return false;
    for (RestartRecord& record : ParseRestartRecords(text)) {
        if (IsFresh(record, now, window))
            fresh.push_back(std::move(record));
    }
    return true;
}

} // namespace

std::vector<RestartRecord> ParseRestartRecords(std::string_view text) {
    std::vector<RestartRecord> records;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.size() <= kDigestLength + 1 || !IsDigest(line.substr(0, kDigestLength)) ||
            line[kDigestLength] != ' ')
            continue;
        const std::string_view number = line.substr(kDigestLength + 1);
        if (number.size() > kMaxTimeDigits)
            continue;
        RestartRecord record{std::string(line.substr(0, kDigestLength)), 0};
        bool digits = true;
        for (const char c : number) {
            digits = digits && c >= '0' && c <= '9';
            if (!digits)
                break;
            record.time = record.time * 10 + (c - '0');
        }
        if (digits)
            records.push_back(std::move(record));
    }
    return records;
}

std::string RestartRecordPath() {
    const std::filesystem::path keyFile(platform::crypto::key_file_path());
    return (keyFile.parent_path() / kFileName).string();
}

bool RecordRestartToken(std::string_view token, std::int64_t now, std::int64_t window) {
    const std::string digest = platform::crypto::Sha256Hex(token);
    const std::string path = RestartRecordPath();
    const LockedFile file(path);
    std::vector<RestartRecord> records;
    if (digest.empty() || !file.IsOpen(true) || !file.IsPrivate(path) ||
        !ReadFresh(file, now, window, records))
        return false;
    records.push_back({digest, now});
    return file.WriteAll(TextOf(records));
}

bool RedeemRestartToken(std::string_view token, std::int64_t now, std::int64_t window) {
    const std::string digest = platform::crypto::Sha256Hex(token);
    const std::string path = RestartRecordPath();
    const LockedFile file(path);
    std::vector<RestartRecord> records;
    if (digest.empty() || !file.IsOpen(false) || !file.IsPrivate(path) ||
        !ReadFresh(file, now, window, records))
        return false;
    for (auto record = records.begin(); record != records.end(); ++record) {
        if (record->digest == digest) {
            records.erase(record);
            return file.WriteAll(TextOf(records));
        }
    }
    return false;
}

} // namespace session
