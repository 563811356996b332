#pragma once
// subst_DTY: the document-type values of the current record ("#(DTY...)" and the other forms of
// the document-type definitions) in the session's normal list. It hands the call to the
// definitions of the context's session and keeps nothing between calls.

#include "script/subst_func.h"

class subst_DTY : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstDTY"; }
};
