#include "base/crypt_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A key from the key block 01 02 ... 28, the one the password cipher tests install.
class CryptTextTest : public testing::Test {
protected:
    void SetUp() override {
        BYTE block[40];
        for (int i = 0; i < 40; ++i)
            block[i] = static_cast<BYTE>(i + 1);
        ASSERT_EQ(makeCryptKey(&m_key, block, sizeof block), 0);
    }
    void TearDown() override { crypt_release(&m_key); }

    int Decrypt(const std::string& text, std::string& plain, int capacity = 256) {
        plain.assign(static_cast<size_t>(capacity), '\0');
        int size = capacity;
        const int result = crypt_decrypt_text(m_key, text.data(), static_cast<int>(text.size()),
                                              plain.data(), &size);
        plain.resize(result == 0 ? static_cast<size_t>(size) : 0);
        return result;
    }

    CCryptKey* m_key = nullptr;
};

// A text with its check value appended: the sum of all character codes becomes 0 modulo 256.
std::string WithCheck(const std::string& body) {
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    char check[3];
    std::snprintf(check, sizeof check, "%2.2X", (256 - sum % 256) % 256);
    return body + check;
}

// Cipher texts made independently with libcrypto's RC2-CBC under the same key.
struct Known {
    const char* plain;
    const char* cipher;
};
constexpr Known kKnown[] = {
    {"Geheim7", "CCRY0008A338C034B7F4F24D6B"},
    {"Geheim78", "CCRY001039FB2A30114EEACC14E66A9182AD53F4CB"},
    {"Ge\xDCheim 2024!", "CCRY00103E952ED4E8D5D31619B30FB5CCC4CD0BA3"},
};

TEST_F(CryptTextTest, KnownTextsBothWays) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(k.plain);
        char buffer[64];
        int size = sizeof buffer;
        ASSERT_EQ(
            crypt_encrypt_text(m_key, k.plain, static_cast<int>(strlen(k.plain)), buffer, &size),
            0);
        EXPECT_STREQ(buffer, k.cipher);
        EXPECT_EQ(size, static_cast<int>(strlen(k.cipher)));
        std::string plain;
        ASSERT_EQ(Decrypt(k.cipher, plain), 0);
        EXPECT_EQ(plain, k.plain);
    }
}

TEST_F(CryptTextTest, EncoderRefusals) {
    char buffer[64];
    int size = 0;
    CCryptKey untagged;
    size = sizeof buffer;
    EXPECT_EQ(crypt_encrypt_text(&untagged, "pw", 2, buffer, &size), 1);
    EXPECT_EQ(crypt_encrypt_text(nullptr, "pw", 2, buffer, &size), 1);
    EXPECT_EQ(crypt_encrypt_text(m_key, nullptr, 2, buffer, &size), 3);
    EXPECT_EQ(crypt_encrypt_text(m_key, "pw", 0, buffer, &size), 3);
    EXPECT_EQ(crypt_encrypt_text(m_key, "pw", -2, buffer, &size), 3);
    EXPECT_EQ(crypt_encrypt_text(m_key, "pw", 2, buffer, nullptr), 3);

    // 7 characters give n = 8 and 26 characters; the NUL needs a 27th byte.
    size = 26;
    EXPECT_EQ(crypt_encrypt_text(m_key, "Geheim7", 7, buffer, &size), 2);
    EXPECT_EQ(size, 26);
    size = 100;
    EXPECT_EQ(crypt_encrypt_text(m_key, "Geheim7", 7, nullptr, &size), 2);
    EXPECT_EQ(size, 26);
    size = 27;
    EXPECT_EQ(crypt_encrypt_text(m_key, "Geheim7", 7, buffer, &size), 0);
}

TEST_F(CryptTextTest, LongestTextTheLengthFieldCarries) {
    const std::string longest(base::kCryptMaxPlainLength, 'x');
    std::string text(2 * 0xFFF8 + 11, '\0');
    int size = static_cast<int>(text.size());
    ASSERT_EQ(
        crypt_encrypt_text(m_key, longest.data(), base::kCryptMaxPlainLength, text.data(), &size),
        0);
    EXPECT_EQ(size, 2 * 0xFFF8 + 10);
    EXPECT_EQ(text.substr(0, 8), "CCRYFFF8");
    text.resize(static_cast<size_t>(size));
    std::string plain;
    ASSERT_EQ(Decrypt(text, plain, base::kCryptMaxPlainLength), 0);
    EXPECT_EQ(plain, longest);

    const std::string tooLong(base::kCryptMaxPlainLength + 1, 'x');
    size = static_cast<int>(text.size());
    EXPECT_EQ(crypt_encrypt_text(m_key, tooLong.data(), base::kCryptMaxPlainLength + 1, text.data(),
                                 &size),
              4);
}

TEST_F(CryptTextTest, TextsThatAreNotCipherText) {
    const std::string good = kKnown[0].cipher;
    std::string damagedByte = good, damagedCheck = good, lowered = good;
    damagedByte[10] = damagedByte[10] == '0' ? '1' : '0';
    damagedCheck[25] = damagedCheck[25] == '0' ? '1' : '0';
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string text;
        int length;
    };
    const Case kCases[] = {
        {"plain password", "secret", 6},
        {"empty", "", 0},
        {"shorter than 10", "CCRY00001", 9},
        {"other prefix", "XCRY" + good.substr(4), 26},
        {"lower-case text", lowered, 26},
        {"length field not hexadecimal", WithCheck("CCRY00G8" + good.substr(8, 16)), 26},
        {"length field beyond the text", WithCheck("CCRY0009" + good.substr(8, 16)), 26},
        {"length argument one short", good, 25},
        {"damaged cipher digit", damagedByte, 26},
        {"damaged check digit", damagedCheck, 26},
        {"non-digit with the sum kept", WithCheck("CCRY0008A338C034B7F4F24G"), 26},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        char buffer[64];
        int size = sizeof buffer;
        EXPECT_EQ(crypt_decrypt_text(m_key, c.text.data(), c.length, buffer, &size), 4);
        EXPECT_EQ(crypt_decrypt_text(nullptr, c.text.data(), c.length, nullptr, nullptr), 4);
    }
}

TEST_F(CryptTextTest, DecoderResults) {
    const std::string good = kKnown[0].cipher;
    char buffer[64];
    int size = sizeof buffer;

    // The form test: cipher text passes as far as the missing size variable.
    EXPECT_EQ(crypt_decrypt_text(nullptr, good.data(), 26, nullptr, nullptr), 3);
    EXPECT_EQ(crypt_decrypt_text(m_key, nullptr, 26, buffer, &size), 3);
    EXPECT_EQ(crypt_decrypt_text(m_key, good.data(), 26, nullptr, &size), 2);
    EXPECT_EQ(size, 8) << "the cipher length, an upper bound of the plain length";
    CCryptKey untagged;
    size = sizeof buffer;
    EXPECT_EQ(crypt_decrypt_text(&untagged, good.data(), 26, buffer, &size), 1);
    size = 6;
    EXPECT_EQ(crypt_decrypt_text(m_key, good.data(), 26, buffer, &size), 2);
    EXPECT_EQ(size, 7) << "the plain length";

    std::string plain;
    EXPECT_EQ(Decrypt(good + "trailing", plain), 0) << "characters after the check value";
    EXPECT_EQ(plain, "Geheim7");

    // Well-formed texts whose bytes are no whole cipher message.
    EXPECT_EQ(Decrypt(WithCheck("CCRY0000"), plain), 6);
    EXPECT_EQ(Decrypt(WithCheck("CCRY0004A338C034"), plain), 6);
}

} // namespace
