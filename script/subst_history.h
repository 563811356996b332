#pragma once
// The history functions of the session's normal list: an expression substituted with an earlier
// revision of the current record, one row of its history folder ("HISTORY_DOCUMENT" for
// documents, "HISTORY_PART" for everything else) chosen by the record's IDENT and counted in
// revision order (a longer revision above a shorter one, among equally long ones the higher
// without regard to case). subst_GetHisAt, "(GetHisAt POS EXPRESSION)", counts back from the
// record's own revision (1 is that revision); subst_GetHisTB, "(GetHisTB POS MAXNUM EXPRESSION)",
// counts within the latest MAXNUM revisions from the oldest of them (1). The expression sees the
// history row alone. A call of the right form whose row cannot be found vanishes. Nothing is kept
// between calls.

#include "script/subst_func.h"

class subst_GetHisAt : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstGetHisAt"; }
    int usage(FILE* stream) const override;
};

class subst_GetHisTB : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstGetHisTB"; }
    int usage(FILE* stream) const override;
};
