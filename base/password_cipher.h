#pragma once
// The password cipher's outside face: a password to its "CCRY" cipher text and back, with the
// installation's key block from the key file (platform/crypto/key_file.h). Buffers belong to the
// caller; each call makes and releases its own key, so any thread may call at any time. Failures
// are logged without the texts; nothing is thrown.

class CSWProtect {
public:
    // Enciphers length bytes of text into buffer (size bytes, cipher text and NUL). 0 written;
    // -1 no key could be made (logged, code 2) or an exception; else the encoder's result
    // (1, 2, 4 logged; 3 for an empty password, not logged, buffer untouched).
    static int cipherPwd(const char* text, int length, char* buffer, int size);

    // Deciphers the first length characters of text into buffer (size bytes, plain text and NUL).
    // 0 written; -1 not cipher text (not logged) or no key could be made (logged, code 1);
    // else the decoder's result (logged, code 1). In every case but 0 the buffer receives the
    // text itself, cut to size - 1 characters.
    static int decipherPwd(const char* text, int length, char* buffer, int size);
};
