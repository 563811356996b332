#pragma once
// SubstGetMaxKey, "(GetMaxKey FIELD = START [OFFSET [LENGTH]])" in the session's normal list: the
// highest value of the key field in the context's folder's database view among the values that
// share START's first OFFSET characters, compared by LENGTH characters from OFFSET, as the
// database's stored function tlvr_get_maxkey computes it (called through "YRQSFKT:"). Offset and
// length are fitted to the field's length, and START is padded or cut to it. Once the keyword
// and its arguments are recognised a wrong argument inserts nothing (logged 4717 where it says
// so), as does a view without such a key; a read of the view that fails fails the call (logged
// 4717), so the text it is in is not used.
// Needs a working-data context with a folder; keeps nothing between calls.

#include "script/subst_func.h"

class SubstGetMaxKey : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstGetMaxKey"; }
    std::string_view callPrefix() const override { return "("; }
};
