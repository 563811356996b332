// The registry of named maps: its operations, generated names and the text of a map's entries.
#include "functions/builtins/named_map.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "functions/builtins/named_map_func.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"

#include <cstdio>

namespace {

// Whether the item begins with the quote or holds "=" directly followed by it.
bool has_quote(const std::string& item, char quote) {
    // k="a" counts for the double quote because of the =" inside it; a quote elsewhere, as in a"b,
    // does not.
    return (!item.empty() && item[0] == quote) ||
           item.find(std::string("=") + quote) != std::string::npos;
}

} // namespace

// The registry is reached through the "___Map" function object of the session's table, so the
// caller must not delete it. Null when the session, the table or a function of that class is
// absent.
NamedMap* NamedMap::ForUser(const ISession* session) {
    CPublicFuncList* functions = session != nullptr ? session->GetInternalFunctions() : nullptr;
    auto* owner = dynamic_cast<CNamedMap_PubFunc*>(functions ? functions->Find("___Map") : nullptr);
    return owner != nullptr ? &owner->GetRegistry() : nullptr;
}

// The pointer leads straight into m_maps, so it must not be used after the map is destroyed.
const NamedMap::Entries* NamedMap::FindMap(const std::string& name) const {
    const auto found = m_maps.find(name);
    return found != m_maps.end() ? &found->second : nullptr;
}

// An existing map of that name is emptied rather than refused.
int NamedMap::Create(const std::string& name) {
    m_maps[name].clear();
    return 0;
}

// A counter of 7 gives "_M_A_P000000007". The returned pointer is the member buffer, which the
// next call overwrites, so a caller keeping the name has to copy it.
const char* NamedMap::CreateAnonymous() {
    std::snprintf(m_generatedName, sizeof m_generatedName, "_M_A_P%09i", m_counter++);
    Create(m_generatedName);
    return m_generatedName;
}

int NamedMap::Destroy(const std::string& name) {
    m_maps.erase(name);
    return 0;
}

bool NamedMap::KeyExists(const std::string& name, const std::string& key) const {
    const Entries* map = FindMap(name);
    return map != nullptr && map->count(key) != 0;
}

// Null means no such map or key, while an empty value gives "". The text belongs to the stored
// entry and is valid only until that entry is changed or removed.
const char* NamedMap::GetValue(const std::string& name, const std::string& key) const {
    const Entries* map = FindMap(name);
    if (map == nullptr)
        return nullptr;
    const auto found = map->find(key);
    return found != map->end() ? found->second.c_str() : nullptr;
}

// Unlike CopyInto, this does not create a missing map but answers 1.
int NamedMap::SetValue(const std::string& name, const std::string& key, const std::string& value) {
    const auto found = m_maps.find(name);
    if (found == m_maps.end())
        return 1;
    found->second[key] = value;
    return 0;
}

// Only a missing map gives 1; a key that is not there still gives 0.
int NamedMap::RemoveKey(const std::string& name, const std::string& key) {
    const auto found = m_maps.find(name);
    if (found == m_maps.end())
        return 1;
    found->second.erase(key);
    return 0;
}

bool NamedMap::VisitCopy(
    const std::string& name,
    const std::function<void(const std::string& key, const std::string& value)>& visit) const {
    const Entries* map = FindMap(name);
    if (map == nullptr)
        return false;
    // The copy lets visit change or destroy this very map without invalidating the loop; such
    // changes do not show in the running pass.
    const Entries copy = *map;
    for (const auto& [key, value] : copy)
        visit(key, value);
    return true;
}

// Merges rather than replaces: {a=1, b=2} with source {b=3} becomes {a=1, b=3}. The source is
// looked up first, so a missing one does not leave a new empty target behind.
int NamedMap::CopyInto(const std::string& target, const std::string& source) {
    const Entries* from = FindMap(source);
    if (from == nullptr)
        return 1;
    Entries& to = m_maps[target];
    for (const auto& [key, value] : *from)
        to[key] = value;
    return 0;
}

int NamedMap::GetSize(const std::string& name) const {
    const Entries* map = FindMap(name);
    return map != nullptr ? static_cast<int>(map->size()) : 0;
}

// An item with a blank and neither quote gets double quotes in every mode. Double falls back to
// single quotes when the item already has double ones, and an item with both kinds is returned
// unchanged.
std::string NamedMap::QuoteItem(const std::string& item, Quoting quoting) {
    const bool doubleQuote = has_quote(item, '"');
    const bool singleQuote = has_quote(item, '\'');
    const bool blank = item.find(' ') != std::string::npos;
    if ((quoting == Quoting::Double || (blank && !singleQuote)) && !doubleQuote)
        return '"' + item + '"';
    if ((quoting == Quoting::Single && !singleQuote) ||
        (quoting == Quoting::Double && doubleQuote && !singleQuote))
        return '\'' + item + '\'';
    return item;
}

char* NamedMap::Stream(const std::string& name, StreamWhat what, Quoting quoting,
                       bool comma) const {
    const Entries* map = FindMap(name);
    if (map == nullptr) {
        errplog(11003, "#(Map) Map %s not found", name.c_str());
        return nullptr;
    }
    const char* separator = comma ? ", " : " ";
    std::string text;
    // A pair is joined before quoting, so key k with value "a b" comes out as one quoted item,
    // "k=a b".
    for (const auto& [key, value] : *map) {
        const std::string item = what == StreamWhat::Keys     ? key
                                 : what == StreamWhat::Values ? value
                                                              : key + "=" + value;
        text += QuoteItem(item, quoting);
        text += separator;
    }
    // An empty map also gives null, but without the log line of a missing one.
    if (text.empty())
        return nullptr;
    // Drops the last ", " only; the blank-separated form keeps its trailing blank.
    if (comma)
        text.resize(text.size() - 2);
    return str_dup(text.c_str(), static_cast<int>(text.size()));
}
