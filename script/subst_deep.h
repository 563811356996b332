#pragma once
// SubstDeep: "((TEXT)[N][:FMT])", the first function of the session's normal list: TEXT
// substituted again and again, at most N times (1 to 16, else 16), while it still holds a "#", "@"
// or "$", for texts whose calls produce further calls. Keeps nothing between calls.

#include "script/subst_func.h"

class SubstDeep : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstDeep"; }
    std::string_view callPrefix() const override { return "(("; }
};
