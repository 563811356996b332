#include "database/password_mask.h"

namespace database {

bool IsPasswordColumn(std::u16string_view name) {
    static constexpr std::u16string_view kWord = u"PASSWORD";
    for (size_t start = 0; start + kWord.size() <= name.size(); ++start) {
        size_t i = 0;
        for (; i < kWord.size(); ++i) {
            char16_t c = name[start + i];
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            if (c != kWord[i])
                break;
        }
        if (i == kWord.size())
            return true;
    }
    return false;
}

std::u16string LogLiteral(std::u16string_view column, const std::u16string& literal) {
    return IsPasswordColumn(column) ? std::u16string(kMaskedValue) : literal;
}

} // namespace database
