// The hash of public-function names.
#include "functions/framework/pubfunc_hash.h"

std::uint32_t pubfunc_hash(const char* text, int length) {
    if (text == nullptr)
        return 0;
    std::uint32_t h = 0;
    for (int i = 0; (length == 0 || i < length) && text[i] != '\0'; ++i) {
        std::uint32_t c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = h * 2 + c;
    }
    return h;
}
