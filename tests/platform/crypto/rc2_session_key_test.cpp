#include "platform/crypto/rc2_session_key.h"

#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using platform::crypto::Md5Digest;
using platform::crypto::Rc2SessionKey;
using Bytes = std::vector<std::uint8_t>;

// libcrypto's own RC2 and RC4 from its legacy provider, in a library context of the test's own;
// a test that needs them is skipped where that provider is not installed.
class LegacyCiphers {
public:
    LegacyCiphers() : m_context(OSSL_LIB_CTX_new()) {
        m_legacy = OSSL_PROVIDER_load(m_context, "legacy");
        m_default = OSSL_PROVIDER_load(m_context, "default");
    }
    ~LegacyCiphers() {
        if (m_legacy)
            OSSL_PROVIDER_unload(m_legacy);
        if (m_default)
            OSSL_PROVIDER_unload(m_default);
        OSSL_LIB_CTX_free(m_context);
    }
    bool available() const { return m_legacy && m_default; }

    // Encrypts a whole message; RC2 with the given effective key bits when bits is not 0.
    Bytes Encrypt(const char* name, const Bytes& key, unsigned bits, const Bytes& plain) {
        EVP_CIPHER* cipher = EVP_CIPHER_fetch(m_context, name, nullptr);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        Bytes out(plain.size() + 16);
        size_t keyLength = key.size();
        OSSL_PARAM params[3] = {
            OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_KEYLEN, &keyLength),
            bits ? OSSL_PARAM_construct_uint(OSSL_CIPHER_PARAM_RC2_KEYBITS, &bits)
                 : OSSL_PARAM_construct_end(),
            OSSL_PARAM_construct_end()};
        const std::uint8_t iv[8] = {};
        int length = 0, last = 0;
        const bool done = cipher && ctx &&
                          EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, params) == 1 &&
                          EVP_EncryptInit_ex2(ctx, nullptr, key.data(), iv, params) == 1 &&
                          EVP_EncryptUpdate(ctx, out.data(), &length, plain.data(),
                                            static_cast<int>(plain.size())) == 1 &&
                          EVP_EncryptFinal_ex(ctx, out.data() + length, &last) == 1;
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(cipher);
        EXPECT_TRUE(done) << name;
        out.resize(done ? static_cast<size_t>(length + last) : 0);
        return out;
    }

private:
    OSSL_LIB_CTX* m_context;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
};

Md5Digest Digest(std::initializer_list<std::uint8_t> bytes) {
    Md5Digest digest{};
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    return digest;
}

Bytes Counting(size_t length) {
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// The provider's documentation derives a 40-bit key from the hash 73 40 e6 e2 74 b8 ... and
// shows what it gives as an RC4 key on the bytes 00..1f: with zero salt and with the 11 hash
// bytes after the key as salt. Only the first matches the key bytes formed here.
TEST(Rc2SessionKey, KeyBytesAreTheHashStartAndElevenZeroBytesOfSalt) {
    LegacyCiphers legacy;
    if (!legacy.available())
        GTEST_SKIP() << "libcrypto's legacy provider is not installed";
    const Md5Digest hash = Digest({0x73, 0x40, 0xe6, 0xe2, 0x74, 0xb8, 0xea, 0x39, 0x93, 0x95, 0xaa,
                                   0x29, 0xd6, 0x38, 0xb5, 0x2a});
    const Rc2SessionKey::KeyBytes key = Rc2SessionKey::key_bytes(hash);
    const Bytes rc4 = legacy.Encrypt("RC4", Bytes(key.begin(), key.end()), 0, Counting(32));
    const Bytes documented = {0x26, 0x59, 0xde, 0x24, 0x44, 0xfa, 0x36, 0x9c, 0x11, 0x0c, 0xbb,
                              0x9d, 0xb6, 0xa2, 0xbd, 0x24, 0x04, 0x2e, 0xe3, 0xba, 0x72, 0x76,
                              0xf3, 0x27, 0x8d, 0xd5, 0xb4, 0x2f, 0x56, 0xcf, 0xf8, 0xc9};
    EXPECT_EQ(rc4, documented);
}

// The whole message (padding, chaining, effective key bits) as libcrypto's RC2-CBC gives it for
// the same 16 key bytes with 40 effective bits, a zero IV and PKCS#5 padding.
TEST(Rc2SessionKey, EncryptsAsLibcryptoRc2CbcAndDecryptsBack) {
    LegacyCiphers legacy;
    if (!legacy.available())
        GTEST_SKIP() << "libcrypto's legacy provider is not installed";
    const Md5Digest hash = Digest({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba,
                                   0x98, 0x76, 0x54, 0x32, 0x10});
    const Rc2SessionKey key(hash);
    const Rc2SessionKey::KeyBytes keyBytes = Rc2SessionKey::key_bytes(hash);
    for (size_t length = 0; length <= 25; ++length) {
        SCOPED_TRACE(length);
        const Bytes plain = Counting(length);
        Bytes data = plain;
        data.resize(Rc2SessionKey::cipher_length(length));
        size_t cipherLength = 0;
        ASSERT_TRUE(key.encrypt(data.data(), length, data.size(), cipherLength));
        EXPECT_EQ(cipherLength, (length / 8 + 1) * 8);
        EXPECT_EQ(data, legacy.Encrypt("RC2-CBC", Bytes(keyBytes.begin(), keyBytes.end()),
                                       Rc2SessionKey::kEffectiveBits, plain));
        size_t plainLength = 0;
        ASSERT_TRUE(key.decrypt(data.data(), data.size(), plainLength));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<long>(plainLength)), plain);
    }
}

TEST(Rc2SessionKey, RefusesShortBuffersPartialBlocksAndBadPadding) {
    const Rc2SessionKey key(Digest({1, 2, 3, 4, 5}));
    Bytes data(16, 0x41);
    size_t length = 0;
    EXPECT_FALSE(key.encrypt(data.data(), 8, 15, length)) << "8 bytes need 16";
    ASSERT_TRUE(key.encrypt(data.data(), 8, 16, length));
    const Bytes good = data;

    EXPECT_FALSE(key.decrypt(data.data(), 0, length)) << "empty";
    EXPECT_FALSE(key.decrypt(data.data(), 12, length)) << "partial block";
    // A changed last cipher block decrypts to a wrong pad; the first block alone ends in 'A'.
    data = good;
    data[15] ^= 0x01;
    EXPECT_FALSE(key.decrypt(data.data(), 16, length)) << "damaged";
    data = good;
    EXPECT_FALSE(key.decrypt(data.data(), 8, length)) << "no pad";
}

} // namespace
