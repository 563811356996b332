#pragma once
// The RC2 session key that the base cryptographic provider derives from an MD5 hash when left at
// its defaults, and whole-message encryption with it: CBC with a zero IV and PKCS#5 padding. The
// object is immutable after construction and may be shared between threads.

#include "platform/crypto/md5.h"
#include "platform/crypto/rc2.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::crypto {

class Rc2SessionKey {
public:
    // RC2 key bytes: the 40-bit key taken from the start of the hash, then 11 zero bytes of salt.
    using KeyBytes = std::array<std::uint8_t, 16>;
    static constexpr std::size_t kKeyLength = 5;
    static constexpr unsigned kEffectiveBits = 40;

    // The key bytes the provider forms from a hash.
    static KeyBytes key_bytes(const Md5Digest& hash);
    // The cipher length of a message: padded to whole blocks, always with at least one pad byte.
    static std::size_t cipher_length(std::size_t length);

    explicit Rc2SessionKey(const Md5Digest& hash);

    // Encrypts the first length bytes of data in place; capacity must be at least
    // cipher_length(length), else false. cipherLength receives the cipher length.
    bool encrypt(std::uint8_t* data, std::size_t length, std::size_t capacity,
                 std::size_t& cipherLength) const;
    // Decrypts length bytes in place; false when length is not a positive number of whole blocks
    // or the padding is wrong. plainLength receives the plain length.
    bool decrypt(std::uint8_t* data, std::size_t length, std::size_t& plainLength) const;

private:
    Rc2 m_cipher;
};

} // namespace platform::crypto
