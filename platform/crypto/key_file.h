#pragma once
// The installation's key file: the password cipher's key block and default pass phrase, kept out
// of the program. Format: exactly 64 bytes, the 40 key-block bytes followed by the 24 printable
// ASCII characters of the pass phrase, no terminator. Functions here keep no state (any thread).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::crypto {

constexpr std::size_t kKeyBlockSize = 40;
constexpr std::size_t kPassPhraseSize = 24;
constexpr std::size_t kKeyFileSize = kKeyBlockSize + kPassPhraseSize;

// The key material of one installation; wiped when it goes away.
struct InstallationKeys {
    std::array<std::uint8_t, kKeyBlockSize> keyBlock{};
    std::array<char, kPassPhraseSize> passPhrase{};
    ~InstallationKeys();
};

// The key file's path: the environment variable VANTREL_KEYFILE when it is set and not empty,
// else "vantrel.key" in the current directory.
std::string key_file_path();

// Reads the key file at key_file_path(). False with errno set when it is missing or unreadable
// (the system's errno) or not exactly kKeyFileSize bytes long (EINVAL); keys is then cleared.
bool read_key_file(InstallationKeys& keys);
// The same for the key file at path.
bool read_key_file(const std::string& path, InstallationKeys& keys);

// Whether users other than its owner may read the file at path (read permission for its group or
// for others); false when it cannot be examined.
bool readable_by_others(const std::string& path);

// Creates a key file at path with new random key material and mode 0600, for a new installation.
// Never replaces an existing file (cipher texts written with it would become unreadable): false
// with errno EEXIST then, and false with errno set for any other failure, leaving no file behind.
bool write_key_file(const std::string& path);

} // namespace platform::crypto
