// The condition state of a public function, as menus and condition queries ask for it.
#include "functions/framework/public_func_vtl.h"

#include "base/text_scan.h"
#include "functions/framework/pubfunc_callsource.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// The rights bits of the letters R, W, D and C.
constexpr int kRightRead = 0x1;
constexpr int kRightWrite = 0x2;
constexpr int kRightDelete = 0x4;
constexpr int kRightCreate = 0x8;

// The rights a function's flags require, as rights bits.
int MapRightsFlags(int flags) {
    int rights = 0;
    if (flags & CPublicFuncVTL::kNeedsCreateRight)
        rights |= kRightCreate;
    if (flags & CPublicFuncVTL::kNeedsReadRight)
        rights |= kRightRead;
    if (flags & CPublicFuncVTL::kNeedsWriteRight)
        rights |= kRightWrite;
    if (flags & CPublicFuncVTL::kNeedsDeleteRight)
        rights |= kRightDelete;
    return rights;
}

bool Holds(int held, int required) {
    return (held & required) == required;
}

bool IsTrueText(const char* text) {
    return strcasecmp(text, "TRUE") == 0;
}

} // namespace

int CPublicFuncVTL::CommonCheckCondition(VTL_DB_WD* context, const char* argument) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const bool building = wd != nullptr && (wd->callFlags & kModeBuildingMenu) != 0;
    const int required = MapRightsFlags(m_flags);
    int s = 0;
    if (wd != nullptr) {
        if (!Holds(wd->getTypeRights(), required))
            s = kStateHidden | kStateDisabled;
        else if ((required & (kRightWrite | kRightDelete)) != 0 && !building &&
                 !Holds(wd->getElementRights(), required))
            s = kStateDisabled;
    }
    if (m_flags & kOwnCondition1) {
        s |= kStateCondition1;
        if (Execute(context, argument, pubfunc_keyword(kCallSourceCheckCond1)) != 1)
            s |= kStateHidden;
    }
    if (!building) {
        if (m_flags & kOwnCondition2) {
            s |= kStateCondition2;
            if (Execute(context, argument, pubfunc_keyword(kCallSourceCheckCond2)) != 1)
                s |= kStateDisabled;
        }
        if (m_flags & kOwnCondition3) {
            s |= kStateCondition3;
            if (Execute(context, argument, pubfunc_keyword(kCallSourceCheckCond3)) != 0)
                s |= kStateChecked;
        }
    }
    // A command reached through the identity folder of the record is not offered for several
    // selected records at once.
    constexpr std::uint32_t kMultiSelectionModes = kModeMenuState | kModeThroughIdentity;
    if (!(s & kStateDisabled) && wd != nullptr && !building &&
        (wd->callFlags & kMultiSelectionModes) == kMultiSelectionModes &&
        wd->getSelectedCount() > 1)
        s |= kStateCondition2 | kStateDisabled;
    s |= m_flags & kStateNotForWebServer;

    const char* condition1 = m_conditions[0].c_str();
    if (!(s & kStateHidden) && !empty(condition1)) {
        s |= kStateCondition1;
        if (!IsTrueText(condition1) && wd_checkcond(wd, condition1) < 1)
            s |= kStateHidden;
    }
    if (!building) {
        const char* condition2 = m_conditions[1].c_str();
        if (!(s & kStateDisabled) && !empty(condition2)) {
            s |= kStateCondition2;
            if (!IsTrueText(condition2) && wd_checkcond(wd, condition2) < 1)
                s |= kStateDisabled;
        }
        const char* condition3 = m_conditions[2].c_str();
        if (!(s & kStateChecked) && !empty(condition3)) {
            s |= kStateCondition3;
            if (wd_checkcond(wd, condition3) < 1)
                s |= kStateChecked;
        }
    }
    return s;
}
