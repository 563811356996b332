#pragma once
// subst_Dummy: the last function of the session's normal list. It takes every call that is a
// balanced parenthesised group right behind the sign and that the functions before it declined:
// the call vanishes from the text. Anything else it declines.

#include "script/subst_func.h"

class subst_Dummy : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstDummy"; }
};
