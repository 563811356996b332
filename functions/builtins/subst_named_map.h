#pragma once
// substNamedMap: the function of the session's normal substitution list for the named maps. It
// takes a call "(map ...)" ("map" in any case after optional blanks, then white space or ":")
// and hands it to the ExecuteStr of the session's built-in function "___Map"; any other call, or
// one that function does not take, it declines. Runs on the thread of its list's caller.

#include "script/subst_func.h"

class substNamedMap : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstMap"; }
    // Every call it takes begins with "(".
    std::string_view callPrefix() const override { return "("; }
};
