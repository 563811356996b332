#include "base/crypt_key.h"
#include "base/crypt_text.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

constexpr char kPassPhrase[] = "Test-Pass-Phrase-2468ACE";

// The cipher text of a password under a key.
std::string Encipher(CCryptKey* key, const std::string& password) {
    char buffer[128];
    int size = sizeof buffer;
    EXPECT_EQ(
        crypt_encrypt_text(key, password.data(), static_cast<int>(password.size()), buffer, &size),
        0);
    return buffer;
}

TEST(CryptKey, MakeAndReleaseThroughTheHolder) {
    const BYTE material[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CCryptKey* key = nullptr;
    ASSERT_EQ(makeCryptKey(&key, material, sizeof material), 0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(crypt_release(&key), 0);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(crypt_release(&key), 1) << "holder already empty";
    EXPECT_EQ(crypt_release(nullptr), 1);
}

TEST(CryptKey, FailuresLeaveTheHolderNull) {
    unsetenv("VANTREL_KEYFILE");
    const BYTE material[] = {1, 2, 3};
    CCryptKey dummy;
    struct Case {
        const char* what;
        const BYTE* bytes;
        int length;
        int result;
    };
    const Case kCases[] = {
        {"negative length", material, -1, 3},
        {"default pass phrase without a key file", nullptr, 0, 2},
        {"length 0 without a key file", material, 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CCryptKey* key = &dummy;
        EXPECT_EQ(makeCryptKey(&key, c.bytes, c.length), c.result);
        EXPECT_EQ(key, nullptr);
    }
    EXPECT_EQ(makeCryptKey(nullptr, material, 3), 1);
}

TEST(CryptKey, NoKeyBytesMeansTheKeyFilesPassPhrase) {
    unsetenv("VANTREL_KEYFILE");
    testsupport::WriteFile("vantrel.key", std::string(40, '\x5A') + kPassPhrase);
    chmod("vantrel.key", 0600);

    CCryptKey* byDefault = nullptr;
    CCryptKey* explicitly = nullptr;
    ASSERT_EQ(makeCryptKey(&byDefault, nullptr, 0), 0);
    ASSERT_EQ(makeCryptKey(&explicitly, reinterpret_cast<const BYTE*>(kPassPhrase), 24), 0);
    EXPECT_EQ(Encipher(byDefault, "Geheim7"), "CCRY0008F15DB180AB07987179");
    EXPECT_EQ(Encipher(explicitly, "Geheim7"), "CCRY0008F15DB180AB07987179");
    crypt_release(&byDefault);
    crypt_release(&explicitly);
}

TEST(CryptKey, AcquireWantsATaggedKeyObject) {
    EXPECT_EQ(crypt_acquire(nullptr), -1);
    CCryptKey untagged;
    EXPECT_EQ(crypt_acquire(&untagged), -1);
    CCryptKey tagged;
    tagged.tag = base::kCryptKeyTag;
    EXPECT_EQ(crypt_acquire(&tagged), 0);
    EXPECT_NE(tagged.context, nullptr);
}

} // namespace
