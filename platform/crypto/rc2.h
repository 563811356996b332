#pragma once
// The RC2 block cipher on single 8-byte blocks, with a variable key length and effective key
// length. An Rc2 object is immutable after construction and may be shared between threads.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::crypto {

class Rc2 {
public:
    static constexpr std::size_t kBlockSize = 8;

    // Expands a key of 1 to 128 bytes with an effective key length of 1 to 1024 bits; values out
    // of range are clamped into it.
    Rc2(const std::uint8_t* key, std::size_t length, unsigned effectiveBits);
    ~Rc2();
    Rc2(const Rc2&) = delete;
    Rc2& operator=(const Rc2&) = delete;

    void encrypt_block(const std::uint8_t* in, std::uint8_t* out) const;
    void decrypt_block(const std::uint8_t* in, std::uint8_t* out) const;

private:
    std::array<std::uint16_t, 64> m_expandedKey{};
};

} // namespace platform::crypto
