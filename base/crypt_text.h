#pragma once
// The cipher text form of the password cipher: "CCRY", the cipher length n as 4 hexadecimal
// digits, the n cipher bytes as 2 upper-case hexadecimal digits each and a 2-digit check value
// (2n+10 characters). Buffers belong to the caller; these functions keep no state.

#include "base/crypt_key.h"

namespace base {
// The longest plain text that the 4-digit length field can carry once padded.
constexpr int kCryptMaxPlainLength = 0xFFF7;
} // namespace base

// Enciphers length bytes of data into buffer as cipher text followed by a NUL; *size is the
// buffer size on entry. 0 written, *size = 2n+10; 1 invalid key object; 2 buffer missing or
// shorter than 2n+11, *size = 2n+10; 3 no data, length 0 or below, or no size variable;
// 4 allocation or encryption failed, or the text is longer than base::kCryptMaxPlainLength.
int crypt_encrypt_text(CCryptKey* key, const char* data, int length, char* buffer, int* size);

// Deciphers the cipher text at the start of the first length characters of text into buffer
// (no NUL added); *size is the buffer size on entry. 0 written, *size = plain length; 1 invalid
// key object; 2 no buffer (*size = n) or the plain text larger than *size (*size = plain
// length); 3 no text or no size variable; 4 not cipher text; 5 out of memory; 6 decryption
// failed. With no key, no buffer and no size variable it only tells cipher text (3) from other
// text (4).
int crypt_decrypt_text(CCryptKey* key, const char* text, int length, char* buffer, int* size);
