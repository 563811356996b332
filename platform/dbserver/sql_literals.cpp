/*
 * Wraps a text in a quote character and doubles that character inside, so it's becomes 'it''s';
 * the two public functions differ only in the quote.
 */
#include "platform/dbserver/sql_literals.h"

namespace platform::dbserver {

namespace {

std::string Quoted(std::string_view text, char quote) {
    std::string out(1, quote);
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out + quote;
}

} // namespace

std::string StringLiteral(std::string_view text) {
    return Quoted(text, '\'');
}

std::string QuotedName(std::string_view name) {
    return Quoted(name, '"');
}

} // namespace platform::dbserver
