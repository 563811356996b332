#pragma once
// The substitution functions of the current record's values in the session's normal list:
// subst_RecordSymbol ("Symbol:NAME", a named value the record keeps beside its fields),
// subst_DBField (a field by its bare name, "#IDENT" or "#(IDENT:t)") and subst_RecId ("(recid)").
// They read the record of a working-data context and keep nothing between calls.

#include "script/subst_func.h"

class subst_RecordSymbol : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstRecordSymbol"; }
};

class subst_DBField : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstDBField"; }
};

class subst_RecId : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "subst_RecId"; }
    std::string_view callPrefix() const override { return "("; }
};
