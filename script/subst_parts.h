#pragma once
// The part functions of the session's normal list, over the element links of XREF_ELEMENT and the
// QELKEY of the current record. SubstHasPart, "(HasPart)": "1" when the element has parts
// (links "QEL.XREF.DOC.PART" below it), else "0". SubstGetPartQELKEYs: "(GetPartQELKEYs)" the
// keys of its parts, "(GetChildQELKEYs [RELATIONSHIP])" of the elements linked below it and
// "(GetParentQELKEYs [RELATIONSHIP])" of those above it, in key order, separated by blanks;
// nothing when there are none. Once the keyword is recognised a failure inserts nothing and is
// logged (4717). Only in a working-data context; keep nothing between calls.

#include "script/subst_func.h"

class SubstHasPart : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "HasPart"; }
};

class SubstGetPartQELKEYs : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "GetPartQELKEYs"; }
};
