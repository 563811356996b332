// Reading the argument line of "___ChangeField".
#include "functions/builtins/change_field_read.h"

#include "base/bag_dic.h"
#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace builtins {

namespace {

constexpr std::size_t kSymbolNameMax = 250;

bool is_quote(char c) {
    return c == '"' || c == '\'';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The first word of the text, quotes removed, trimmed ("" for a blank text).
std::string first_word(std::string text) {
    char* cursor = text.data();
    char* word = getnextarg(&cursor);
    if (word == nullptr)
        return "";
    trim(word, word);
    return word;
}

// The assignment list: the base library's key=value list, so that a key set again replaces
// the earlier entry and moves to the end.
class AssignmentList {
public:
    AssignmentList() { bagdic_create(&m_list); }
    ~AssignmentList() { list_delete(&m_list); }
    AssignmentList(const AssignmentList&) = delete;
    AssignmentList& operator=(const AssignmentList&) = delete;

    void Store(const std::string& name, const std::string& value) {
        const std::string key = ChangeFieldKey(name);
        if (!key.empty())
            bagdic_set(&m_list, key.c_str(), value.c_str());
    }
    std::vector<std::pair<std::string, std::string>> Entries() {
        std::vector<std::pair<std::string, std::string>> entries;
        ListIter iter;
        list_first(&iter, &m_list);
        while (const void* element = list_next(&iter)) {
            const auto* record = static_cast<const BagDicRecord*>(element);
            entries.emplace_back(std::string(record->Text(), record->keyLength), record->Value());
        }
        return entries;
    }

private:
    ListHandle* m_list = nullptr;
};

// The list form: assignments one after another until nothing is left.
void read_list(char* cursor, AssignmentList& list) {
    while (cursor != nullptr && *skipspace(cursor) != '\0') {
        cursor = skipspace(cursor);
        if (is_quote(*cursor)) {
            // One quoted word "NAME=value": the value loses a pair of enclosing quotes.
            std::string word = getnextarg(&cursor);
            const std::size_t separator = word.find_first_of(";=");
            if (separator == std::string::npos) {
                list.Store(first_word(word), "");
                continue;
            }
            std::string value = word.substr(separator + 1);
            list.Store(first_word(word.substr(0, separator)), unquote(value.data()));
            continue;
        }
        char* separator = std::strpbrk(cursor, ";=");
        if (separator == nullptr) {
            list.Store(first_word(cursor), "");
            return;
        }
        const std::string name = first_word(std::string(cursor, separator));
        cursor = separator + 1;
        // The value is the next word after the separator's blanks.
        const char* value = getnextarg(&cursor);
        list.Store(name, value != nullptr ? value : "");
    }
}

} // namespace

std::string ChangeFieldKey(const std::string& name) {
    if (strncasecmp(name.c_str(), "Symbol", 6) != 0)
        return name;
    std::size_t at = 6;
    while (at < name.size() && is_blank(name[at]))
        ++at;
    if (at >= name.size() || (name[at] != ':' && name[at] != '.'))
        return name;
    ++at;
    while (at < name.size() && is_blank(name[at]))
        ++at;
    if (at >= name.size())
        return name;
    return ".." + name.substr(at, kSymbolNameMax);
}

ChangeFieldArgument ReadChangeFieldArgument(const char* text) {
    ChangeFieldArgument read;
    std::string line = text != nullptr ? text : "";
    char* p = skipspace(line.c_str());
    bool listForm = false;
    while (*p == '-') {
        const char option = p[1];
        if (option == 'm')
            listForm = true;
        else if (option != 's' && option != 'u')
            read.unknownOptions += option;
        p = skipspace(p + (option != '\0' ? 2 : 1));
    }
    if (*p == '\0') {
        read.result = -3;
        return read;
    }
    AssignmentList list;
    if (listForm || is_quote(*p)) {
        read_list(p, list);
    } else {
        // One assignment; its value is the rest of the line as written.
        const char* separator = std::strpbrk(p, ";=");
        std::string name(p, separator != nullptr ? separator - p : std::strlen(p));
        trim(name.data(), name.c_str());
        list.Store(name.c_str(), separator != nullptr ? separator + 1 : "");
    }
    read.assignments = list.Entries();
    return read;
}

} // namespace builtins
