#pragma once
// subst_LinkType, "(LinkType [:]CHILD_TYPE [:FMT])" in the session's normal list: the relationship
// ids that the session's link table allows between the current record's entity type and the child
// entity type, separated by blanks, the format letters applied. Inserts nothing when none fits;
// declines without a working-data context or a child type. Keeps nothing between calls.

#include "script/subst_func.h"

class subst_LinkType : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstLinkType"; }
    std::string_view callPrefix() const override { return "("; }
};
