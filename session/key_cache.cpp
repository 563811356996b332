// The session's cache of record keys by text (the keys of document records by file path): texts
// are compared upper-cased and without their trailing blank-like characters.
#include "session/vantrel_user.h"

#include "base/ansi_case.h"

namespace {

std::string RightTrimmed(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) - 1u < 32u)
        trimmed.pop_back();
    return trimmed;
}

// The key cache's form of a text.
std::string KeyCacheName(const std::string& text) {
    std::string name = RightTrimmed(text);
    base::ansi_upper(name);
    return name;
}

} // namespace

bool CVANTRELUser::FindCachedKey(const std::string& text, std::string& key) const {
    const auto found = m_keyCache.find(KeyCacheName(text));
    if (found == m_keyCache.end())
        return false;
    key = found->second;
    return true;
}

void CVANTRELUser::CacheKey(const std::string& text, const std::string& key) {
    m_keyCache[KeyCacheName(text)] = RightTrimmed(key);
}

void CVANTRELUser::RemoveCachedKey(const std::string& text) {
    m_keyCache.erase(KeyCacheName(text));
}
