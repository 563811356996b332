// The selection's criteria check against the personalities' own tokenizer: criteria that the
// check accepts for a personality, put into the query's parentheses, are read by that tokenizer
// as one run of whole tokens that never closes those parentheses, holds no comment, ";" or
// backquote, and on Oracle no bracketed name; the query's ")" behind them closes them.
#include "dataobjects/selection_criteria.h"
#include "platform/com/code_page.h"
#include "platform/dbserver/sql_tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dataobjects::CriteriaReading;
using platform::dbserver::Token;
using platform::dbserver::TokenKind;

// The query around the criteria as DoUpdate builds it with the read-rights check on.
constexpr std::string_view kHead = "SELECT QELKEY,TITLE FROM DEMO_DOCUMENT e WHERE (e.RIGHTS IS "
                                   "NULL OR e.OWNER = 'x''(') AND (";
constexpr std::string_view kTail = ") ORDER BY TITLE";

void Hold(bool condition) {
    if (!condition)
        std::abort();
}

void CheckEnclosed(std::string_view criteria, CriteriaReading reading) {
    const std::string statement = std::string(kHead) + std::string(criteria) + std::string(kTail);
    const size_t begin = kHead.size();          // the first character of the criteria
    const size_t end = begin + criteria.size(); // the query's ")" behind them
    std::vector<Token> tokens;
    try {
        tokens = platform::dbserver::Tokenize(statement);
    } catch (...) {
        std::abort(); // accepted criteria leave no text, name or comment open
    }
    int depth = 0;      // the parentheses open before the token, counted from the statement's start
    int enclosing = -1; // the depth inside the query's "(" before the criteria
    bool closed = false;
    for (const Token& token : tokens) {
        const size_t at = static_cast<size_t>(token.text.data() - statement.data());
        const size_t behind = at + token.text.size();
        // No token reaches across the edges of the criteria.
        Hold(!(at < begin && behind > begin) && !(at < end && behind > end));
        const bool inside = at >= begin && at < end;
        if (at == begin - 1) {
            Hold(token.Is("("));
            enclosing = depth + 1;
        }
        if (inside) {
            Hold(token.kind != TokenKind::Comment);
            Hold(!token.Is(";") && !token.Is("`"));
            if (reading == CriteriaReading::Oracle)
                Hold(token.kind != TokenKind::BracketName && !token.Is("]"));
        }
        if (token.Is("(")) {
            ++depth;
        } else if (token.Is(")")) {
            --depth;
            // Inside the criteria no ")" closes the query's "("; the one behind them does.
            if (inside)
                Hold(depth >= enclosing);
            if (at == end) {
                Hold(depth == enclosing - 1);
                closed = true;
            }
        }
    }
    Hold(enclosing > 0 && closed && depth == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view criteria(reinterpret_cast<const char*>(data), size);
    bool both = true;
    for (const CriteriaReading reading : {CriteriaReading::MSSql, CriteriaReading::Oracle}) {
        const bool accepted = dataobjects::CriteriaStayEnclosed(criteria, reading);
        if (accepted)
            CheckEnclosed(criteria, reading);
        both = both && accepted;
    }
    // The check of the 16-bit text under both readings accepts what both readings accept.
    Hold(dataobjects::CriteriaStayEnclosed(platform::com::AnsiToWide(criteria)) == both);
    return 0;
}
