// The flags of a menu item from its func and type values.
#include "types/mnu_item.h"

#include <cstring>
#include <strings.h>

namespace {

bool BeginsWith(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Blanks, tabs and the other control characters, as the ini files trim them.
bool IsBlank(char c) {
    return c >= 1 && c <= ' ';
}

bool IsBracketed(const std::string& text) {
    return text.size() >= 3 && text.front() == '[' && text.back() == ']';
}

} // namespace

void CMnuItem::SetFunc(const char* value) {
    func = value;
    const char* first = value;
    while (IsBlank(*first))
        ++first;
    if (*first == '-')
        separator = true;
    if (BeginsWith(func, "___submenu") || IsBracketed(func))
        submenu = true;
    if (BeginsWith(func, "___incmenu"))
        includeMenu = true;
}

void CMnuItem::SetType(const char* value) {
    type = value;
    if (BeginsWith(type, "submenu"))
        submenu = true;
    if (BeginsWith(type, "incmenu"))
        includeMenu = true;
}

std::string CMnuItem::BracketName() const {
    if (!IsBracketed(func))
        return {};
    std::size_t begin = 1;
    std::size_t end = func.size() - 1;
    while (begin < end && IsBlank(func[begin]))
        ++begin;
    while (end > begin && IsBlank(func[end - 1]))
        --end;
    return func.substr(begin, end - begin);
}
