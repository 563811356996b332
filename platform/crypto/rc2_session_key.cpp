#include "platform/crypto/rc2_session_key.h"

#include <algorithm>

namespace platform::crypto {

namespace {

constexpr std::size_t kBlock = Rc2::kBlockSize;

} // namespace

Rc2SessionKey::KeyBytes Rc2SessionKey::key_bytes(const Md5Digest& hash) {
    KeyBytes key{};
    std::copy_n(hash.begin(), kKeyLength, key.begin());
    return key;
}

std::size_t Rc2SessionKey::cipher_length(std::size_t length) {
    return (length / kBlock + 1) * kBlock;
}

Rc2SessionKey::Rc2SessionKey(const Md5Digest& hash)
    : m_cipher(key_bytes(hash).data(), std::tuple_size_v<KeyBytes>, kEffectiveBits) {}

bool Rc2SessionKey::encrypt(std::uint8_t* data, std::size_t length, std::size_t capacity,
                            std::size_t& cipherLength) const {
    const std::size_t total = cipher_length(length);
    if (capacity < total)
        return false;
    std::fill(data + length, data + total, static_cast<std::uint8_t>(total - length));
    std::uint8_t chain[kBlock] = {};
    for (std::size_t at = 0; at < total; at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            data[at + i] ^= chain[i];
        m_cipher.encrypt_block(data + at, data + at);
        std::copy_n(data + at, kBlock, chain);
    }
    cipherLength = total;
    return true;
}

bool Rc2SessionKey::decrypt(std::uint8_t* data, std::size_t length,
                            std::size_t& plainLength) const {
    if (length == 0 || length % kBlock != 0)
        return false;
    std::uint8_t chain[kBlock] = {};
    for (std::size_t at = 0; at < length; at += kBlock) {
        std::uint8_t next[kBlock];
        std::copy_n(data + at, kBlock, next);
        m_cipher.decrypt_block(data + at, data + at);
        for (std::size_t i = 0; i < kBlock; ++i)
            data[at + i] ^= chain[i];
        std::copy_n(next, kBlock, chain);
    }
    const std::uint8_t pad = data[length - 1];
    if (pad == 0 || pad > kBlock)
        return false;
    if (!std::all_of(data + length - pad, data + length,
                     [pad](std::uint8_t b) { return b == pad; }))
        return false;
    plainLength = length - pad;
    return true;
}

} // namespace platform::crypto
