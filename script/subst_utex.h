#pragma once
// subst_UTEX: the text ids of the session's text dictionaries, written without parentheses right
// behind the sign: "Tx" (this case), a group of four characters and up to three digits
// ("#TxJOBS500"). The id is replaced by its dictionary text, or stays as written when no
// dictionary knows it. It is the only function of the session's text-dictionary list and one of
// the normal list. Keeps nothing between calls.

#include "script/subst_func.h"

class subst_UTEX : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstUTEX"; }
    std::string_view callPrefix() const override { return "Tx"; }
};
