/*
 * Matches the call by pointers into the caller's own text, copying nothing, so a returned call is
 * usable only while that text lives unchanged.
 */
#include "script/subst_keyword_call.h"

#include "base/text_scan.h"
#include "script/subst_scan.h"

std::optional<SubstKeywordCall> subst_keyword_call(const char* text, std::string_view keyword,
                                                   bool colonEnds) {
    if (text == nullptr || *text != '(')
        return std::nullopt;
    SubstKeywordCall call;
    call.close = find_closing(text, '(', ')');
    if (call.close == nullptr)
        return std::nullopt;
    call.keyword = skipspace(text + 1);
    if (!subst_starts_nocase(call.keyword, keyword))
        return std::nullopt;
    call.after = call.keyword + keyword.size();
    // Keeps a longer word that merely begins with the keyword from matching; "(LinkType:X)" passes
    // only with colonEnds.
    if (subst_white(*call.after) || (colonEnds && *skipspace(call.after) == ':'))
        return call;
    return std::nullopt;
}

void subst_consume_to(int* consumed, const char* text, const char* close) {
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
}
