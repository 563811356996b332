#include "platform/crypto/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using platform::crypto::Md5Algorithm;
using platform::crypto::Md5Digest;
using platform::crypto::Md5Hash;

std::string Hex(const Md5Digest& digest) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string DigestOf(const std::string& text) {
    auto algorithm = Md5Algorithm::fetch();
    EXPECT_TRUE(algorithm);
    auto hash = Md5Hash::create(*algorithm);
    EXPECT_TRUE(hash);
    Md5Digest digest{};
    EXPECT_TRUE(hash->update(text.data(), text.size()));
    EXPECT_TRUE(hash->digest(digest));
    return Hex(digest);
}

TEST(Md5, PublishedVectors) {
    struct Case {
        const char* text;
        const char* digest;
    };
    constexpr Case kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DigestOf(c.text), c.digest);
    }
}

TEST(Md5, DigestLeavesTheHashOpenForMoreData) {
    auto algorithm = Md5Algorithm::fetch();
    ASSERT_TRUE(algorithm);
    auto hash = Md5Hash::create(*algorithm);
    ASSERT_TRUE(hash);
    Md5Digest digest{};
    ASSERT_TRUE(hash->update("ab", 2));
    ASSERT_TRUE(hash->digest(digest));
    EXPECT_EQ(Hex(digest), DigestOf("ab"));
    ASSERT_TRUE(hash->update("c", 1));
    ASSERT_TRUE(hash->digest(digest));
    EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
