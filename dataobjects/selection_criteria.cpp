#include "dataobjects/selection_criteria.h"

#include "base/text_scan.h"

namespace dataobjects {
namespace {

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Whether a word "OR" followed by white space follows any but the first argument of the
// criteria, arguments ending at white space outside quotes and parentheses.
bool HasTopLevelOr(const std::u16string& criteria) {
    const char16_t* p = wskipspace(criteria.c_str());
    while (p != nullptr && *p != u'\0') {
        p = wskipspace(wskip_arg(p));
        if ((p[0] == u'O' || p[0] == u'o') && (p[1] == u'R' || p[1] == u'r') && IsWhiteSpace(p[2]))
            return true;
    }
    return false;
}

} // namespace

void AppendFieldCriterium(std::u16string& criteria, std::u16string_view field, std::u16string value,
                          std::u16string op, bool numeric, std::u16string_view joiner) {
    if (numeric) {
        const size_t comma = value.find(u',');
        if (comma != std::u16string::npos)
            value[comma] = u'.';
    }
    if (value.empty()) {
        op = u"IS";
        value = u"NULL";
    }
    if (!criteria.empty())
        criteria += joiner;
    criteria.append(field).append(u" ").append(op).append(u" ").append(value);
}

void AppendAndCriterium(std::u16string& criteria, std::u16string text) {
    if (text.empty())
        return;
    if (text.back() == u'=') {
        text.erase(text.find_last_not_of(u'=') + 1);
        text += u" IS NULL";
    }
    if (criteria.empty()) {
        criteria = std::move(text);
        return;
    }
    if (HasTopLevelOr(criteria))
        criteria = u"(" + criteria + u")";
    criteria.append(u" AND ").append(text);
}

void AppendOrCriterium(std::u16string& criteria, std::u16string_view text) {
    if (text.empty())
        return;
    if (!criteria.empty())
        criteria = u"( " + criteria + u" ) OR ";
    criteria.append(text);
}

bool CriteriaStayEnclosed(std::u16string_view criteria) {
    int depth = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < criteria.size(); ++i) {
        const char16_t c = criteria[i];
        const char16_t next = i + 1 < criteria.size() ? criteria[i + 1] : u'\0';
        if (quote != 0) {
            if (c == quote) {
                if (next == quote)
                    ++i; // a doubled quote stands for one and keeps the text open
                else
                    quote = 0;
            }
            continue;
        }
        switch (c) {
        case u'\'':
        case u'"':
            quote = c;
            break;
        case u'(':
            ++depth;
            break;
        case u')':
            if (depth == 0)
                return false;
            --depth;
            break;
        case u';':
            return false;
        case u'-':
            if (next == u'-')
                return false;
            break;
        case u'/':
            if (next == u'*')
                return false;
            break;
        default:
            break;
        }
    }
    return depth == 0 && quote == 0;
}

} // namespace dataobjects
