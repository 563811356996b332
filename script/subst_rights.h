#pragma once
// SubstRights: the rights of the session's user on the current record, as the letters
// "RWDCOGAL" of the rights bits 0 to 7. "(dynamicRights)" gives the record's rights R W D C,
// "(staticRights)" the rights on its entity type R W D C O G A, each with L when the record is
// locked; "(LockUser)" gives the owner of a locked record, nothing for an unlocked one. A colon
// and format letters may follow the keyword. Only in a working-data context; keeps nothing
// between calls.

#include "script/subst_func.h"

class SubstRights : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "dynamicRights, staticRights, LockUser"; }
};
