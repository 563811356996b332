#pragma once
// The configuration texts of the client's forms in the session's normal list: Subst_FieldDesc,
// "(FieldDesc FIELD[:FMT])", the caption of a field as the configuration of the record's entity
// type describes it ("GUIFields", the component FIELD_1, its "Caption" or "Description"),
// substituted; Subst_GuiViewAttribute, "(GuiViewAttribute NAME[:FMT])", an attribute of the
// definition of the client view the call came from. Both read with the super components and keep
// nothing between calls.

#include "script/subst_func.h"

class Subst_FieldDesc : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "Subst_FieldDesc, #(FieldDesc...)"; }
    std::string_view callPrefix() const override { return "("; }
};

class Subst_GuiViewAttribute : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "Subst_FieldDesc, #(GuiViewAttribute...)"; }
    std::string_view callPrefix() const override { return "("; }
};
