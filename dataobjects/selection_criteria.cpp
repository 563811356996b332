#include "dataobjects/selection_criteria.h"

#include "base/text_scan.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/sql_tokenizer.h"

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

bool CriteriaStayEnclosed(std::string_view criteria, CriteriaReading reading) {
    using platform::dbserver::Token;
    using platform::dbserver::TokenKind;
    // The statement is sent as a C text: what follows a NUL would not reach the database.
    if (criteria.find('\0') != std::string_view::npos)
        return false;
    int depth = 0;
    try {
        platform::dbserver::Tokenizer tokenizer(criteria);
        for (Token token{}; tokenizer.Next(token);) {
            switch (token.kind) {
            case TokenKind::Comment:
                return false;
            case TokenKind::BracketName:
                // Oracle quotes no name with brackets; the database underneath would.
                if (reading != CriteriaReading::MSSql)
                    return false;
                break;
            case TokenKind::Symbol:
                // A backquote quotes a name for the database underneath, for no personality.
                if (token.Is(";") || token.Is("`") ||
                    (reading != CriteriaReading::MSSql && token.Is("]")))
                    return false;
                if (token.Is("(")) {
                    ++depth;
                } else if (token.Is(")")) {
                    if (depth == 0)
                        return false;
                    --depth;
                }
                break;
            default:
                break;
            }
        }
    } catch (...) {
        return false; // an unclosed text, name or comment
    }
    return depth == 0;
}

bool CriteriaStayEnclosed(std::u16string_view criteria, CriteriaReading reading) {
    return CriteriaStayEnclosed(platform::com::WideToAnsi(criteria), reading);
}

bool CriteriaStayEnclosed(std::u16string_view criteria) {
    const std::string ansi = platform::com::WideToAnsi(criteria);
    return CriteriaStayEnclosed(ansi, CriteriaReading::MSSql) &&
           CriteriaStayEnclosed(ansi, CriteriaReading::Oracle);
}

} // namespace dataobjects
