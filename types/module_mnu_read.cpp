// Reading a menu file: each section is a menu, each entry "<keyword><id>=<value>" fills one field
// of the item with that id.
#include "types/module_mnu.h"

#include "base/ini_file.h"
#include "base/ini_iterator.h"
#include "base/text_compare.h"

#include <cstring>
#include <strings.h>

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

// The item of the key's id: the previous entry's, else the first of the menu with that id, else
// a new one at the end. previous is updated to it.
CMnuItem& ItemOf(std::vector<CMnuItem>& items, const char* id, std::size_t& previous) {
    if (previous < items.size() && SameId(items[previous], id))
        return items[previous];
    for (previous = 0; previous < items.size(); ++previous) {
        if (SameId(items[previous], id))
            return items[previous];
    }
    CMnuItem& item = items.emplace_back();
    item.id.assign(id, strnlen(id, CMnuItem::kMaxIdLength));
    return item;
}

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
        std::vector<CMnuItem>& items = m_menus[name];
        items.clear();
        std::size_t previous = 0;
        IniIterator entries(m_file.get(), section.c_str());
        while (entries.Next() != nullptr) {
            const char* key = entries.Key();
            const char* value = entries.Value();
            const char* id = nullptr;
            const Field field = key ? FindKeyword(key, &id) : kNone;
            if (field == kNone || id[0] == '\0' || id[0] == '=')
                continue;
            Store(ItemOf(items, id, previous), field, value ? value : "");
        }
    }
}
