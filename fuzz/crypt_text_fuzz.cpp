// The cipher texts ("CCRY..."): any text is deciphered or refused without reading or writing past
// its buffers, and any plain text comes back unchanged from its cipher text.
#include "base/crypt_key.h"
#include "base/crypt_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

CCryptKey* Key() {
    static CCryptKey* key = [] {
        BYTE block[40];
        for (int i = 0; i < 40; ++i)
            block[i] = static_cast<BYTE>(i + 1);
        CCryptKey* made = nullptr;
        if (makeCryptKey(&made, block, sizeof block) != 0)
            std::abort();
        return made;
    }();
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    // Deciphering into a buffer of exactly the size asked for.
    int needed = 0;
    std::string plain(size + 1, '\0');
    int capacity = static_cast<int>(plain.size());
    if (crypt_decrypt_text(Key(), text, length, plain.data(), &capacity) == 0 &&
        capacity > static_cast<int>(plain.size()))
        std::abort();
    (void)crypt_decrypt_text(Key(), text, length, nullptr, &needed);

    // The round trip.
    if (size == 0 || size > static_cast<size_t>(base::kCryptMaxPlainLength))
        return 0;
    int cipherSize = 0;
    if (crypt_encrypt_text(Key(), text, length, nullptr, &cipherSize) != 2)
        std::abort();
    std::string cipher(static_cast<size_t>(cipherSize) + 1, '\0'); // and the NUL
    cipherSize = static_cast<int>(cipher.size());
    if (crypt_encrypt_text(Key(), text, length, cipher.data(), &cipherSize) != 0)
        std::abort();
    std::string back(size + 1, '\0');
    int backSize = static_cast<int>(back.size());
    if (crypt_decrypt_text(Key(), cipher.c_str(), cipherSize, back.data(), &backSize) != 0 ||
        backSize != length || std::memcmp(back.data(), data, size) != 0)
        std::abort();
    return 0;
}
