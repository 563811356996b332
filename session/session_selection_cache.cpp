// The session's selection cache: its capacity rule and its making on first use.
#include "session/vantrel_user.h"

#include "dataobjects/selection_cache.h"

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

CSelectionCache* CVANTRELUser::GetSelectionCache() {
    const std::lock_guard lock(m_selectionCacheMutex);
    if (m_selectionCache == nullptr)
        m_selectionCache = std::make_unique<CSelectionCache>(GetSelectionCacheCapacity());
    return m_selectionCache.get();
}
