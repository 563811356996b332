#include "platform/crypto/key_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::crypto {

namespace {

constexpr const char* kDefaultKeyFile = "vantrel.key";

// The pass phrase alphabet: printable ASCII without the blank, so that the phrase survives
// being copied by hand.
constexpr char kFirstPrintable = '!';
constexpr char kLastPrintable = '~';

bool WriteAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Random printable characters, drawn without bias by rejecting bytes beyond the last whole
// multiple of the alphabet size.
bool RandomPassPhrase(std::array<char, kPassPhraseSize>& phrase) {
    constexpr unsigned kAlphabet = kLastPrintable - kFirstPrintable + 1;
    constexpr unsigned kLimit = 256 / kAlphabet * kAlphabet;
    std::size_t filled = 0;
    while (filled < phrase.size()) {
        std::uint8_t byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            return false;
        if (byte < kLimit)
            phrase[filled++] = static_cast<char>(kFirstPrintable + byte % kAlphabet);
    }
    return true;
}

} // namespace

InstallationKeys::~InstallationKeys() {
    OPENSSL_cleanse(keyBlock.data(), keyBlock.size());
    OPENSSL_cleanse(passPhrase.data(), passPhrase.size());
}

std::string key_file_path() {
    const char* path = std::getenv("VANTREL_KEYFILE");
    return path && *path ? std::string(path) : std::string(kDefaultKeyFile);
}

bool read_key_file(InstallationKeys& keys) {
    return read_key_file(key_file_path(), keys);
}

bool read_key_file(const std::string& path, InstallationKeys& keys) {
    keys.keyBlock.fill(0);
    keys.passPhrase.fill(0);
    // Without waiting, and only a plain file: a pipe would wait for a writer for ever, a device
    // (/dev/zero) gives bytes that are no key.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
        close(fd);
        errno = error;
        return false;
    }
    // One byte more than the format holds tells a longer file from an exact one.
    std::uint8_t buffer[kKeyFileSize + 1];
    std::size_t filled = 0;
    int error = 0;
    while (filled < sizeof buffer) {
        const ssize_t got = read(fd, buffer + filled, sizeof buffer - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    close(fd);
    const bool complete = error == 0 && filled == kKeyFileSize;
    if (complete) {
        std::copy_n(buffer, kKeyBlockSize, keys.keyBlock.begin());
        std::copy_n(buffer + kKeyBlockSize, kPassPhraseSize, keys.passPhrase.begin());
    }
    OPENSSL_cleanse(buffer, sizeof buffer);
    if (!complete)
        errno = error ? error : EINVAL;
    return complete;
}

bool readable_by_others(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool write_key_file(const std::string& path) {
    InstallationKeys keys;
    if (RAND_bytes(keys.keyBlock.data(), static_cast<int>(keys.keyBlock.size())) != 1 ||
        !RandomPassPhrase(keys.passPhrase)) {
        errno = EIO;
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    std::uint8_t buffer[kKeyFileSize];
    std::copy(keys.keyBlock.begin(), keys.keyBlock.end(), buffer);
    std::copy(keys.passPhrase.begin(), keys.passPhrase.end(), buffer + kKeyBlockSize);
    // The mode is set again so that a restrictive umask cannot leave the owner without access.
    bool written =
        fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, buffer, sizeof buffer) && fsync(fd) == 0;
    int error = written ? 0 : errno;
    OPENSSL_cleanse(buffer, sizeof buffer);
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(path.c_str());
        errno = error;
    }
    return written;
}

} // namespace platform::crypto
