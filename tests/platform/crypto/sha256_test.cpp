// SHA-256 as lower-case hexadecimal digits: the standard's test vectors.
#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sha256Hex, GivesTheStandardsDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case kCases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string("a\0b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(platform::crypto::Sha256Hex(c.text), c.digest) << c.text.size();
}

} // namespace
