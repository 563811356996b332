/*
 * Keeps text lists in a sorted map whose keys pass through Upper on storing, finding and removing,
 * so that all three agree on the form of an id.
 */
#include "dataobjects/text_list_cache.h"

#include "base/ansi_case.h"

#include <iterator>

namespace {

std::string Upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

} // namespace

void TextListCache::Put(const std::string& id, const std::string& list) {
    m_lists[Upper(id)] = list;
}

bool TextListCache::Get(const std::string& id, std::string& list) const {
    const auto found = m_lists.find(Upper(id));
    if (found == m_lists.end()) {
        list.clear();
        return false;
    }
    list = found->second;
    return true;
}

bool TextListCache::RemoveContaining(const std::string& text) {
    const std::string upper = Upper(text);
    // An empty text is found in every id, so it empties the cache.
    for (auto entry = m_lists.begin(); entry != m_lists.end();)
        entry =
            entry->first.find(upper) != std::string::npos ? m_lists.erase(entry) : std::next(entry);
    return true;
}
