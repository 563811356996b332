#pragma once
// SHA-256 from libcrypto: the digest of a text in one call, as lower-case hexadecimal digits.
// No state; any thread.

#include <string>
#include <string_view>

namespace platform::crypto {

// The 64 hexadecimal digits of the text's SHA-256 digest; empty when libcrypto cannot make it.
std::string Sha256Hex(std::string_view text);

} // namespace platform::crypto
