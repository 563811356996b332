#pragma once
// SubstCallStringFunc: the function of the session's normal substitution list for the text
// results of public functions. It takes a parenthesised call whose first word begins with "call"
// or "___Returnstring" (any case) and hands it to the ExecuteStr of the session's built-in
// "___ReturnString"; any other call, or one that function does not take, it declines. Runs on the
// thread of its list's caller.

#include "script/subst_func.h"

class SubstCallStringFunc : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override {
        return "Call \"FuncName\" \"Arg1\" \"Arg2\"\n___ReturnString";
    }
    // Every call it takes begins with "(" and the first word, or with blanks before it.
    std::vector<std::string_view> callPrefixes() const override {
        return {"(call", "(___returnstring", "( ", "(\t"};
    }
};
