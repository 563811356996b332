// The capacity rule of the session's selection cache.
#include "session/vantrel_user.h"

#include <cerrno>
#include <cstdlib>

int CVANTRELUser::GetSelectionCacheCapacity() const {
    constexpr int kDefaultCapacity = 200;
    constexpr long kMaxCapacity = 2000;
    const std::optional<std::string> value = m_environment.get("SELECTION_CACHE_LEN");
    if (!value)
        return kDefaultCapacity;
    const char* text = value->c_str();
    errno = 0;
    char* end = nullptr;
    const long capacity = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || capacity < 0 || capacity > kMaxCapacity)
        return kDefaultCapacity;
    // Blanks may follow the number; anything else makes it no number.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return kDefaultCapacity;
    return static_cast<int>(capacity);
}
