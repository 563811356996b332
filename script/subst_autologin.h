#pragma once
// subst_AutologinID: "(AutologinId)", the automatic-login id of the session's login, which a
// restarted client hands back to log in again. The call must stand in parentheses with nothing
// else inside (else 4713 is logged and the call declined); when no id can be built it vanishes.
// Keeps nothing between calls.

#include "script/subst_func.h"

class subst_AutologinID : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "AutologinID"; }
};
