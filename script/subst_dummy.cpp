/*
 * Removes a parenthesised group without looking at what it holds: "(AB)" counts as 4 characters
 * consumed, an unclosed group is declined with 0.
 */
#include "script/subst_dummy.h"

#include "base/text_scan.h"

SubstResult subst_Dummy::Substitute(void*, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || *text != '(')
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return SubstResult::removed();
}
