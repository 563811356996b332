#pragma once
// substNamedMap: the function of the session's normal substitution list for the named maps. It
// takes a call "(map ...)" ("map" in any case after optional blanks, then white space or ":")
// and hands it to the ExecuteStr of the session's built-in function "___Map"; any other call, or
// one that function does not take, it declines. Runs on the thread of its list's caller.

#include "functions/builtins/subst_builtin_call.h"

class substNamedMap : public SubstBuiltinCall {
public:
    explicit substNamedMap(SubstFuncList* owner) : SubstBuiltinCall(owner, "map", "___Map") {}

    const char* name() const override { return "SubstMap"; }
};
