#pragma once
// The configuration attributes of the types behind the current record, in the session's normal
// list. SubstCFGAttribute, "(CFGAttribute NAME[:FORMAT])" or "(CFGAttribute:NAME)": the value of
// the attribute from the record's folder type, else its file type (for a record with a file),
// else its entity type, each with its parent types; the value is substituted. An attribute stored
// empty, or found nowhere, inserts nothing. SubstCFGAttributeMap, "(CFGAttributeMap PREFIX)": the
// name of a new anonymous named map holding every attribute of the entity type, file type and
// folder type whose name begins with the prefix, with substituted values. Failures after the
// keyword insert nothing and are logged (4721, 4731). An attribute or prefix whose value asks for
// itself again, however deep, is refused there. Only in a working-data context; the names being
// resolved are the only state, kept for the running call.

#include "script/subst_func.h"

#include <string>
#include <vector>

class SubstCFGAttribute : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "CFGAttribute"; }

private:
    // The attributes whose values are being substituted, upper-cased, the innermost last.
    std::vector<std::string> m_resolving;
};

class SubstCFGAttributeMap : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "CFGAttributeMap"; }

private:
    // The prefixes whose values are being substituted, upper-cased, the innermost last.
    std::vector<std::string> m_resolving;
};
