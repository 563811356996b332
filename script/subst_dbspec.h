#pragma once
// SubstDBSpec: the database-specific tokens of SQL texts ("#(DBSpec_Len REVISION)",
// "#(DBSpec_ISNULL TITLE)", "#(DBSpec_ToDay)", ...), replaced by the fragments of the dialect of
// the context folder's connection, which the folder gives for fixed request texts. The only
// function of the session's database-specific list and one of its normal list. Every failure
// declines without a message.

#include "script/subst_func.h"

class SubstDBSpec : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override {
        return "DBSpec_ISNULL, DBSpec_ToDay, DBSpec_YesterDay, DBSpec_Date, "
               "DBSpec_Exclusive_Lock, DBSpec_Len, DBSpec_Filename";
    }
    // A fragment of the dialect around the configured text's field names, or a date literal of
    // a checked date: SQL syntax, inserted bare into a statement.
    bool resultIsSyntax() const override { return true; }
};
