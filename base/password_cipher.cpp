#include "base/password_cipher.h"

#include "base/crypt_key.h"
#include "base/crypt_text.h"
#include "base/error_log.h"
#include "platform/crypto/key_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Holds the key of one call and releases it however the call ends.
struct KeyGuard {
    CCryptKey* key = nullptr;
    ~KeyGuard() { crypt_release(&key); }
};

// The last system error for the log lines.
unsigned long LastError() {
    return static_cast<unsigned long>(errno);
}

// Makes a key from the installation's key block; 2 (errno set) when the key file cannot be read.
int MakeKeyBlockKey(CCryptKey** holder) {
    platform::crypto::InstallationKeys installation;
    if (!platform::crypto::read_key_file(installation)) {
        *holder = nullptr;
        return 2;
    }
    return makeCryptKey(holder, installation.keyBlock.data(),
                        static_cast<int>(installation.keyBlock.size()));
}

// Hands a text back unchanged: its first min(length, size - 1) characters and a NUL.
void HandBack(const char* text, int length, char* buffer, int size) {
    if (!buffer || size < 1)
        return;
    const int count = text ? std::clamp(length, 0, size - 1) : 0;
    if (count > 0)
        std::memmove(buffer, text, static_cast<size_t>(count));
    buffer[count] = '\0';
}

} // namespace

int CSWProtect::cipherPwd(const char* text, int length, char* buffer, int size) {
    try {
        KeyGuard guard;
        const int made = MakeKeyBlockKey(&guard.key);
        if (made != 0) {
            errplog(2, "makeCryptKey not successfull. %d, 0x%8.8lX", made, LastError());
            return -1;
        }
        int textSize = size;
        const int result = crypt_encrypt_text(guard.key, text, length, buffer, &textSize);
        if (result != 0 && result != 3)
            errplog(2, "Crypting not successfull. %d, 0x%8.8lX", result, LastError());
        return result;
    } catch (...) {
        errplog(2096, "Unhandled Exception in CSWProtect::cipherPwd");
        return -1;
    }
}

int CSWProtect::decipherPwd(const char* text, int length, char* buffer, int size) {
    try {
        int result = -1;
        if (crypt_decrypt_text(nullptr, text, length, nullptr, nullptr) != 4) {
            KeyGuard guard;
            const int made = MakeKeyBlockKey(&guard.key);
            if (made != 0) {
                errplog(1, "makeCryptKey not successfull. %d, 0x%8.8lX", made, LastError());
            } else {
                // One byte is kept back so that a NUL always fits after the plain text.
                int plainSize = size > 0 ? size - 1 : 0;
                result = crypt_decrypt_text(guard.key, text, length, buffer, &plainSize);
                if (result == 0)
                    buffer[plainSize] = '\0';
                else
                    errplog(1, "DeCrypting not successfull. %d, 0x%8.8lX", result, LastError());
            }
        }
        if (result != 0)
            HandBack(text, length, buffer, size);
        return result;
    } catch (...) {
        errplog(2097, "Unhandled Exception in CSWProtect::decipherPwd");
        return -1;
    }
}
