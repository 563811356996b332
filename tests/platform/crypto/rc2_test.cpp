#include "platform/crypto/rc2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::crypto::Rc2;

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The published test vectors of the RC2 definition: key, effective key bits, plain and cipher
// block.
struct Case {
    const char* key;
    unsigned effectiveBits;
    const char* plain;
    const char* cipher;
};

constexpr Case kCases[] = {
    {"0000000000000000", 63, "0000000000000000", "ebb773f993278eff"},
    {"ffffffffffffffff", 64, "ffffffffffffffff", "278b27e42e2f0d49"},
    {"3000000000000000", 64, "1000000000000001", "30649edf9be7d2c2"},
    {"88", 64, "0000000000000000", "61a8a244adacccf0"},
    {"88bca90e90875a", 64, "0000000000000000", "6ccf4308974c267f"},
    {"88bca90e90875a7f0f79c384627bafb2", 64, "0000000000000000", "1a807d272bbe5db1"},
    {"88bca90e90875a7f0f79c384627bafb2", 128, "0000000000000000", "2269552ab0f85ca6"},
    {"88bca90e90875a7f0f79c384627bafb216f80a6f85920584c42fceb0be255daf1e", 129, "0000000000000000",
     "5b78d3a43dfff1f1"},
};

TEST(Rc2, PublishedVectorsEncryptAndDecrypt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " / " + std::to_string(c.effectiveBits));
        const auto key = FromHex(c.key);
        const auto plain = FromHex(c.plain);
        const auto cipher = FromHex(c.cipher);
        const Rc2 rc2(key.data(), key.size(), c.effectiveBits);
        std::uint8_t out[8];
        rc2.encrypt_block(plain.data(), out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), cipher);
        rc2.decrypt_block(cipher.data(), out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8), plain);
    }
}

} // namespace
