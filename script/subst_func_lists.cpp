#include "script/subst_func_lists.h"

#include "script/subst_allg.h"
#include "script/subst_app_role.h"
#include "script/subst_autologin.h"
#include "script/subst_cfg_attribute.h"
#include "script/subst_dbspec.h"
#include "script/subst_deep.h"
#include "script/subst_dty.h"
#include "script/subst_dummy.h"
#include "script/subst_field.h"
#include "script/subst_field_desc.h"
#include "script/subst_field_from_path.h"
#include "script/subst_files.h"
#include "script/subst_gui_view_parent.h"
#include "script/subst_history.h"
#include "script/subst_link_type.h"
#include "script/subst_max_key.h"
#include "script/subst_next_pos.h"
#include "script/subst_next_revision.h"
#include "script/subst_parts.h"
#include "script/subst_record_fields.h"
#include "script/subst_registry.h"
#include "script/subst_replication.h"
#include "script/subst_rights.h"
#include "script/subst_utex.h"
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
    register_func<SubstCFGAttributeMap>(*this);
    register_func<SubstCFGAttribute>(*this);
    register_func<subst_Field>(*this);
    register_func<subst_FieldFromPath>(*this);
    register_func<SubstHasPart>(*this);
    register_func<SubstGetPartQELKEYs>(*this);
    register_func<subst_GetHisAt>(*this);
    register_func<subst_GetHisTB>(*this);
    register_func<subst_Where>(*this);
    register_func<SubstGetMaxKey>(*this);
    register_func<subst_LinkType>(*this);
    register_func<substGUIViewParent>(*this);
    register_made(*this, above.namedMap);
    register_made(*this, above.recordBuffer);
    register_func<Subst_FieldDesc>(*this);
    register_func<Subst_GuiViewAttribute>(*this);
    register_func<subst_ALLG>(*this);
    register_func<SubstReplStateCollect>(*this);
    register_func<SubstReplState>(*this);
    register_func<SubstReplNextRelaySite>(*this);
    register_func<SubstFindFile>(*this);
    register_func<SubstListFiles>(*this);
    register_func<subst_UTEX>(*this);
    register_func<subst_AutologinID>(*this);
    register_func<SubstRights>(*this);
    register_func<subst_HKCU>(*this);
    register_func<subst_HKCR>(*this);
    register_func<subst_HKLM>(*this);
    register_func<SubstAppRole>(*this);
    register_made(*this, above.callStringFunc);
    register_func<SubstDBSpec>(*this);
    register_func<SubstFuncNextPos>(*this);
    register_func<SubstFuncNextRevision>(*this);
    register_func<subst_Dummy>(*this);
}

// Quiet: only the database-specific tokens change.
SubstFuncListDBSpec::SubstFuncListDBSpec(ISession* user) : SubstFuncList(user, true) {
    register_func<SubstDBSpec>(*this);
}

// Quiet: only the text ids change.
SubstFuncListUTex::SubstFuncListUTex(ISession* user) : SubstFuncList(user, true) {
    register_func<subst_UTEX>(*this);
}
