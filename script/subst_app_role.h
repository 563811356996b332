#pragma once
// SubstAppRole: "(AppRole)", the application role the session runs in: "office", "jobserver" or
// "replicator" (each followed by a blank, which a hash call loses), nothing for a session without
// a special role. A colon with letters may follow the keyword; they are not used. Only in a
// working-data context; keeps nothing between calls.

#include "script/subst_func.h"

class SubstAppRole : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstAppRole"; }
    std::string_view callPrefix() const override { return "("; }
};
