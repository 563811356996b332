#include "base/bag_dic.h"

#include "base/bag_list.h"
#include "base/text_compare.h"

#include <cstring>
#include <vector>

namespace {

const char* TypeTag() {
    return "BAGD";
}

// The record-buffer list's table with the bag's type tag; made on first use, after the table
// it copies exists.
const ListOps* BagDicOps() {
    static const ListOps ops = [] {
        ListOps copy = BagListOps;
        copy.type_tag = TypeTag;
        return copy;
    }();
    return &ops;
}

bool IsBag(ListHandle** list) {
    return list_count(list) >= 0 && (*list)->operations == BagDicOps();
}

struct Key {
    const char* text;
    std::int32_t length;
    std::uint32_t hash;
};

Key KeyOf(const char* text) {
    std::int32_t length = 0;
    while (text[length] && text[length] != '=' && text[length] != ' ')
        ++length;
    if (length == 0)
        length = static_cast<std::int32_t>(std::strlen(text));
    std::uint32_t hash = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        // "\" hashes as "/", since the two compare equal.
        if (c == '\\')
            c = '/';
        hash = hash * 2 + c;
    }
    return {text, length, hash};
}

bool Matches(const BagDicRecord& record, const Key& key) {
    return record.hash == key.hash && record.keyLength == key.length &&
           pathnicmp(record.Text(), key.text, key.length) == 0;
}

// Removes the first record of the key; false when there is none.
bool RemoveKey(ListHandle** list, const Key& key) {
    ListIter iter;
    list_first(&iter, list);
    while (const void* element = list_next(&iter)) {
        if (Matches(*static_cast<const BagDicRecord*>(element), key)) {
            list_remove(&iter);
            return true;
        }
    }
    return false;
}

} // namespace

int bagdic_create(ListHandle** list) {
    if (baglist_create(list) != 0)
        return -1;
    (*list)->operations = BagDicOps();
    return 0;
}

int bagdic_set(ListHandle** list, const char* key, const char* value) {
    if (!IsBag(list) || !key)
        return -1;
    const Key wanted = KeyOf(key);
    RemoveKey(list, wanted);
    const std::size_t valueLength = value ? std::strlen(value) : 0;
    std::vector<char> record(sizeof(BagDicRecord) + wanted.length + 1 + valueLength + 1);
    const BagDicRecord header{wanted.hash, wanted.length};
    std::memcpy(record.data(), &header, sizeof header);
    char* text = record.data() + sizeof header;
    std::memcpy(text, key, wanted.length);
    text[wanted.length] = '=';
    if (valueLength > 0)
        std::memcpy(text + wanted.length + 1, value, valueLength);
    // The record buffer fills the first hole that fits; with the holes moved to the end first,
    // the new record is the last one.
    (*list)->operations->compact(*list);
    return list_append(list, record.data(), static_cast<int>(record.size()));
}

int bagdic_remove(ListHandle** list, const char* key) {
    if (!IsBag(list) || !key)
        return 1;
    return RemoveKey(list, KeyOf(key)) ? 0 : 1;
}
