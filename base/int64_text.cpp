// Reading a decimal integer into 64 bits, refusing one that does not fit.
#include "base/int64_text.h"

#include <cerrno>
#include <cstdlib>

bool int64_from_text(const char* text, std::int64_t& number, const char** end) {
    if (text == nullptr) {
        if (end != nullptr)
            *end = text;
        number = 0;
        return true;
    }
    char* stop = nullptr;
    const int saved = errno;
    errno = 0;
    const long long value = std::strtoll(text, &stop, 10);
    const bool fits = errno != ERANGE;
    errno = saved;
    if (end != nullptr)
        *end = stop;
    if (!fits)
        return false;
    number = value;
    return true;
}
