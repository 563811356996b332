#pragma once
// SubstBuiltinCall: the base of the functions of the session's normal substitution list that
// hand their calls to the ExecuteStr of a built-in function. Such a function takes a call
// "(keyword ...)" (the keyword in any case after optional blanks, then white space or ":") and
// declines any other call, one that the built-in function does not take, and every call while
// the session's table has no such function. Runs on the thread of its list's caller.

#include "script/subst_func.h"

#include <string>
#include <string_view>
#include <vector>

class SubstBuiltinCall : public SubstFunc {
public:
    // keyword and function are texts that outlive the object (literals).
    SubstBuiltinCall(SubstFuncList* owner, std::string_view keyword, const char* function);

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    // Every call it takes begins with "(" and the keyword, or with white space before it.
    std::vector<std::string_view> callPrefixes() const override;

private:
    // Whether the parenthesised call begins, after white space, with the keyword.
    bool IsOwnCall(const char* text) const;

    std::string_view m_keyword;
    const char* m_function;
    std::string m_keywordCall; // "(" and the keyword
};
