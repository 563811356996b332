#pragma once
// SubstFuncNextPos: the next free counter among the links of a parent in XREF_ELEMENT, for one
// relationship: "(NextPos PARENT [STEP [START [RELATIONSHIP]]])" counts POSITION,
// "(NextNumber [FIELD] PARENT [STEP [START [RELATIONSHIP]]])" the field (NUMBER1 when the first
// word is no name). The arguments may hold calls and references; STEP and START default to 1 and
// the relationship to "QEL.XREF.PART". The counters are compared as numbers, whatever the
// column's type: counting begins at the lowest used multiple of STEP at or above START and takes
// the first multiple above it that no link holds (START itself when none is used). A parent that
// is no number, or a field the table lacks, declines the call; a read of the links that fails
// fails it (logged 4717), so the text it is in is not used. Nothing is reserved: two sessions
// asking at once get the same number. Keeps nothing between calls.

#include "script/subst_func.h"

class SubstFuncNextPos : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstFuncNextPos"; }
    std::string_view callPrefix() const override { return "("; }
};
