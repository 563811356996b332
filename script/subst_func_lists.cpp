#include "script/subst_func_lists.h"

#include "script/subst_allg.h"
#include "script/subst_dbspec.h"
#include "script/subst_deep.h"
#include "script/subst_dty.h"
#include "script/subst_dummy.h"
#include "script/subst_field.h"
#include "script/subst_field_desc.h"
#include "script/subst_history.h"
#include "script/subst_record_fields.h"
#include "script/subst_where.h"

#include <memory>

namespace {

// Makes a function owned by the list and appends it; names in a list are unique, so every
// function is added.
template <class Func> void register_func(SubstFuncList& list) {
    std::unique_ptr<SubstFunc> func = std::make_unique<Func>(&list);
    list.add(func);
}

// Appends the function a higher room's maker makes for the list, when there is a maker.
void register_made(SubstFuncList& list, SubstFuncMakers::Maker make) {
    if (make == nullptr)
        return;
    std::unique_ptr<SubstFunc> func = make(&list);
    list.add(func);
}

} // namespace

// The order is the search order: an earlier function wins a call that a later one would also
// take. subst_Dummy stays last, so that only calls every other function declined vanish.
SubstFuncListNormal::SubstFuncListNormal(ISession* user, const SubstFuncMakers& above)
    : SubstFuncList(user, false) {
    register_func<SubstDeep>(*this);
    register_func<subst_RecordSymbol>(*this);
    register_func<subst_DBField>(*this);
    register_func<subst_RecId>(*this);
    register_func<subst_DTY>(*this);
    register_func<subst_Field>(*this);
    register_func<subst_GetHisAt>(*this);
    register_func<subst_GetHisTB>(*this);
    register_func<subst_Where>(*this);
    register_made(*this, above.namedMap);
    register_func<Subst_FieldDesc>(*this);
    register_func<Subst_GuiViewAttribute>(*this);
    register_func<subst_ALLG>(*this);
    register_made(*this, above.callStringFunc);
    register_func<SubstDBSpec>(*this);
    register_func<subst_Dummy>(*this);
}

// Quiet: only the database-specific tokens change.
SubstFuncListDBSpec::SubstFuncListDBSpec(ISession* user) : SubstFuncList(user, true) {
    register_func<SubstDBSpec>(*this);
}

// Quiet; meant for the function of the text ids alone, which is not there yet.
SubstFuncListUTex::SubstFuncListUTex(ISession* user) : SubstFuncList(user, true) {}
