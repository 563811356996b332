// "___SetRights": owner, groups and rights bits of the context's record from keyword arguments.
#include "functions/builtins/set_rights_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/rights_letters.h"
#include "base/text_scan.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

namespace {

// The rights that allow a part of the assignment: O, G and A.
constexpr int kAssignmentRights = 0x70;

} // namespace

int CSetRights_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const int source = pubfunc_callsource(text);
    // A source of 0 or more means the text is a call-source keyword. Such a call only asks for a
    // menu state, so it is answered before anything is substituted or set.
    if (source >= 0)
        return (source == kCallSourceCheckCond1 || source == kCallSourceCheckCond2) &&
                       wd != nullptr && (wd->getTypeRights() & kAssignmentRights) != 0
                   ? 1
                   : 0;
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr || empty(argument))
        return 0;
    // A failed substitution counts as no text, so it ends in 1 just as an empty result does.
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
    if (empty(substituted.get()))
        return 1;
    RightArgs rights;
    // A nonzero parse result goes back before the setter is called, so the record is not changed
    // from half-read arguments.
    const int parsed =
        rights.Parse(substituted.get(), "warning: ___setRights: unknown argument %s ");
    if (parsed != 0)
        return parsed;
    return session->setRights(wd, rights.GetOwner(), rights.GetGroup(), rights.GetWorldGroup(),
                              rights.GetGranted(), rights.GetDenied());
}
