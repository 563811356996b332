#include "session/restart_records.h"

#include "base/error_log.h"
#include "platform/crypto/key_file.h"
#include "platform/crypto/sha256.h"
#include "platform/os/disk_files.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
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

// The record file opened for reading and writing and locked for this process alone; the lock goes
// with the descriptor.
class LockedFile {
public:
    LockedFile(const std::string& path, bool create) {
        const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
        m_fd = platform::os::OpenFileDescriptor(path.c_str(), flags, S_IRUSR | S_IWUSR);
        if (m_fd < 0)
            return;
        int locked;
        do
            locked = flock(m_fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Whether the file is a regular one that only its owner may read; a file others may read is
    // logged once per call.
    bool IsPrivate(const std::string& path) const {
        struct stat status;
        if (fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        if ((status.st_mode & (S_IRGRP | S_IROTH)) == 0)
            return true;
        errplog(kSharedFile, "%s may be read by other users than its owner: restart tokens refused",
                path.c_str());
        return false;
    }

    bool ReadAll(std::string& text) const {
        text.clear();
        char buffer[4096];
        for (off_t at = 0; text.size() < kMaxFileSize;) {
            const ssize_t got = pread(m_fd, buffer, sizeof buffer, at);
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
        if (ftruncate(m_fd, 0) != 0)
            return false;
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put =
                pwrite(m_fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += static_cast<std::size_t>(put);
        }
        return fsync(m_fd) == 0;
    }

private:
    int m_fd = -1;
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
    const LockedFile file(path, true);
    std::vector<RestartRecord> records;
    if (digest.empty() || !file.IsOpen() || !file.IsPrivate(path) ||
        !ReadFresh(file, now, window, records))
        return false;
    records.push_back({digest, now});
    return file.WriteAll(TextOf(records));
}

bool RedeemRestartToken(std::string_view token, std::int64_t now, std::int64_t window) {
    const std::string digest = platform::crypto::Sha256Hex(token);
    const std::string path = RestartRecordPath();
    const LockedFile file(path, false);
    std::vector<RestartRecord> records;
    if (digest.empty() || !file.IsOpen() || !file.IsPrivate(path) ||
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
