// Reading a menu file: each section is a menu, each entry "<keyword><id>=<value>" fills one field
// of the item with that id.
#include "types/module_mnu.h"

#include "base/ini_file.h"
#include "base/ini_iterator.h"
#include "base/text_compare.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

enum Field { kFunc, kInfo, kType, kArg, kBitmap, kTooltip, kNone };

// The field of the first keyword that begins the key, and the id after it.
Field FindKeyword(const char* key, const char** id) {
    int field = kFunc;
    for (const char* keyword : CModuleMnu::kKeywords) {
        const std::size_t length = std::strlen(keyword);
        if (strncasecmp(key, keyword, length) == 0) {
            *id = key + length;
            return static_cast<Field>(field);
        }
        ++field;
    }
    return kNone;
}

// Whether the item's id is the key's id: equal over the item id's length, and the key's id ends
// there. An id that was cut to the longest kept length therefore matches no later key.
bool SameId(const CMnuItem& item, const char* id) {
    return strncasecmp(item.id.c_str(), id, item.id.size()) == 0 && id[item.id.size()] == '\0';
}

// An id as SameId compares it: case folded as strncasecmp folds it.
std::string FoldedId(const char* id, std::size_t length) {
    std::string folded(id, length);
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// The items of one menu as they are read, with the position of the first item of each id.
struct MenuItems {
    std::vector<CMnuItem>& items;
    std::unordered_map<std::string, std::size_t> firstOfId;
    std::size_t previous = 0;

    // The item of the key's id: the previous entry's, else the first of the menu with that id,
    // else a new one at the end. previous is updated to it.
    CMnuItem& ItemOf(const char* id) {
        if (previous < items.size() && SameId(items[previous], id))
            return items[previous];
        const auto found = firstOfId.find(FoldedId(id, std::strlen(id)));
        if (found != firstOfId.end()) {
            previous = found->second;
            return items[previous];
        }
        previous = items.size();
        CMnuItem& item = items.emplace_back();
        item.id.assign(id, strnlen(id, CMnuItem::kMaxIdLength));
        firstOfId.emplace(FoldedId(item.id.data(), item.id.size()), previous);
        return item;
    }
};

void Store(CMnuItem& item, Field field, const char* value) {
    switch (field) {
    case kFunc:
        item.SetFunc(value);
        break;
    case kInfo:
        item.info = value;
        break;
    case kType:
        item.SetType(value);
        break;
    case kArg:
        item.arg = value;
        break;
    case kBitmap:
        item.bitmap = value;
        break;
    case kTooltip:
        item.tooltip = value;
        break;
    case kNone:
        break;
    }
}

} // namespace

void CModuleMnu::ReadMenuFile() {
    if (m_file == nullptr)
        return;
    std::vector<std::string> sections;
    IniIterator walk(m_file.get());
    while (const char* section = walk.Next())
        sections.emplace_back(section);
    for (const std::string& section : sections) {
        std::string name = section;
        strupr_oem(name.data());
        MenuItems menu{m_menus[name], {}};
        menu.items.clear();
        IniIterator entries(m_file.get(), section.c_str());
        while (entries.Next() != nullptr) {
            const char* key = entries.Key();
            const char* value = entries.Value();
            const char* id = nullptr;
            const Field field = key ? FindKeyword(key, &id) : kNone;
            if (field == kNone || id[0] == '\0' || id[0] == '=')
                continue;
            Store(menu.ItemOf(id), field, value ? value : "");
        }
    }
}
