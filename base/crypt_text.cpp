#include "base/crypt_text.h"

#include "base/number_text.h"

#include <cstring>
#include <memory>
#include <new>
#include <openssl/crypto.h>

namespace {

constexpr char kPrefix[] = "CCRY";
constexpr int kPrefixLength = 4;
constexpr int kLengthDigits = 4;
// Characters besides the cipher bytes: prefix, length field and check value.
constexpr int kFrameLength = kPrefixLength + kLengthDigits + 2;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// A zero-filled work buffer that is wiped before it is freed, since it holds plain texts.
class WorkBuffer {
public:
    explicit WorkBuffer(size_t size)
        : m_data(new (std::nothrow) unsigned char[size]()), m_size(size) {}
    ~WorkBuffer() {
        if (m_data)
            OPENSSL_cleanse(m_data.get(), m_size);
    }
    explicit operator bool() const { return m_data != nullptr; }
    unsigned char* data() { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    size_t m_size;
};

// The value of the two hexadecimal digits at text; -1 when either is not one.
int HexByte(const char* text) {
    const int high = hex_digit(text[0]);
    const int low = hex_digit(text[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Appends a character to the cipher text and adds its code to the check sum.
void Put(char*& out, unsigned& sum, char c) {
    *out++ = c;
    sum += static_cast<unsigned char>(c);
}

} // namespace

int crypt_encrypt_text(CCryptKey* key, const char* data, int length, char* buffer, int* size) {
    if (!base::IsCryptKey(key))
        return 1;
    if (!data || length <= 0 || !size)
        return 3;
    if (length > base::kCryptMaxPlainLength)
        return 4;
    const int n = static_cast<int>(platform::crypto::Rc2SessionKey::cipher_length(length));
    const int textLength = 2 * n + kFrameLength;
    if (!buffer || *size < textLength + 1) {
        *size = textLength;
        return 2;
    }

    WorkBuffer work(static_cast<size_t>(textLength));
    if (!work || !key->key)
        return 4;
    std::memcpy(work.data(), data, static_cast<size_t>(length));
    size_t cipherLength = 0;
    if (!key->key->encrypt(work.data(), static_cast<size_t>(length), work.size(), cipherLength))
        return 4;

    char* out = buffer;
    unsigned sum = 0;
    for (int i = 0; i < kPrefixLength; ++i)
        Put(out, sum, kPrefix[i]);
    for (int shift = 12; shift >= 0; shift -= 4)
        Put(out, sum, kHexDigits[(cipherLength >> shift) & 0xF]);
    for (size_t i = 0; i < cipherLength; ++i) {
        Put(out, sum, kHexDigits[work.data()[i] >> 4]);
        Put(out, sum, kHexDigits[work.data()[i] & 0xF]);
    }
    const unsigned check = (256 - sum % 256) % 256;
    *out++ = kHexDigits[check >> 4];
    *out++ = kHexDigits[check & 0xF];
    *out = '\0';
    *size = textLength;
    return 0;
}

int crypt_decrypt_text(CCryptKey* key, const char* text, int length, char* buffer, int* size) {
    if (!text)
        return 3;
    if (length < kFrameLength || std::strncmp(text, kPrefix, kPrefixLength) != 0)
        return 4;
    int n = 0;
    for (int i = kPrefixLength; i < kPrefixLength + kLengthDigits; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0)
            return 4;
        n = n * 16 + digit;
    }
    const int textLength = 2 * n + kFrameLength;
    if (textLength > length)
        return 4;
    // Every character must be in its place and the check value must make the sum of the
    // character codes 0 modulo 256; characters after the check value are ignored.
    unsigned sum = 0;
    for (int i = 0; i < textLength - 2; ++i) {
        if (i >= kPrefixLength && hex_digit(text[i]) < 0)
            return 4;
        sum += static_cast<unsigned char>(text[i]);
    }
    const int check = HexByte(text + textLength - 2);
    if (check < 0 || (sum + static_cast<unsigned>(check)) % 256 != 0)
        return 4;

    if (!size)
        return 3;
    if (!buffer) {
        *size = n;
        return 2;
    }
    if (!base::IsCryptKey(key))
        return 1;
    WorkBuffer work(static_cast<size_t>(n) + 2);
    if (!work)
        return 5;
    const char* digits = text + kPrefixLength + kLengthDigits;
    for (int i = 0; i < n; ++i)
        work.data()[i] = static_cast<unsigned char>(HexByte(digits + 2 * i));
    size_t plainLength = 0;
    if (!key->key || !key->key->decrypt(work.data(), static_cast<size_t>(n), plainLength))
        return 6;
    if (static_cast<long>(plainLength) > *size) {
        *size = static_cast<int>(plainLength);
        return 2;
    }
    std::memcpy(buffer, work.data(), plainLength);
    *size = static_cast<int>(plainLength);
    return 0;
}
