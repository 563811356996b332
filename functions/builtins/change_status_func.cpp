// "___ChangeStatus": the refusals of records that may not change status here, then the choice
// and the run of the call's state.
#include "functions/builtins/change_status_func.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/builtins/change_status_args.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "jobs/status.h"
#include "jobs/status_record.h"
#include "script/vtl_db_wd.h"

#include <string>

namespace {

constexpr int kNotHere = -40;

// Without a session the message is dropped without a sound, so callers need no check of their own
// before reporting a refusal. The text goes in as the argument of "%s", which keeps a percent sign
// in it from being read as a format.
void ShowText(ISession* session, const char* id) {
    if (session != nullptr)
        session->InfoMessageF("%s", session->GetUtexText(id).c_str());
}

} // namespace

int CChangeStatus_PubFunc::CheckOriginLocation(VTL_DB_WD* context) {
    if (MayChangeStatusHere(*context))
        return 0;
    ShowText(GetUser(), "QELS549");
    return kNotHere;
}

int CChangeStatus_PubFunc::CheckLock(VTL_DB_WD* context) {
    if (!IsLockedByAnotherUser(*context))
        return 0;
    ShowText(GetUser(), "QELS549");
    return kNotHere;
}

int CChangeStatus_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || session == nullptr)
        return -1;
    auto* status = dynamic_cast<STATUS*>(session->GetStatus());
    if (status == nullptr)
        return -1;
    // HasStatusField is asked first, so the field name is only looked up for a record type that
    // has one. The second half then makes sure that this very record carries the field.
    if (status->HasStatusField(wd) <= 0 || wd->getFieldNo(status->GetStatusFieldName(wd)) < 0) {
        ShowText(session, "QELS300");
        return -1;
    }
    // The buffer is copied and freed at once, so none of the returns below has anything to
    // release.
    char* entityTypeText = wd->getEntityType();
    const std::string entityType = entityTypeText != nullptr ? entityTypeText : "";
    str_free(&entityTypeText);
    if (empty(entityType.c_str()))
        return -1;
    IApplicationRole* role = session->GetApplicationRole();
    if (role != nullptr && role->IsOffice() && role->IsEngineeringDocType(entityType.c_str())) {
        ShowText(session, "QELS549");
        return kNotHere;
    }
    if (const int refused = CheckOriginLocation(wd); refused != 0)
        return refused;
    if (const int refused = CheckLock(wd); refused != 0)
        return refused;
    // The record is read again only after every refusal has passed, and before Substitute, so that
    // the argument's fields and the transitions come from the same fresh values.
    wd->rereadRecord();
    char* substituted = heap_text_failure_as_none(Substitute(wd, empty(argument) ? " " : argument));
    const std::string words = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    wd->setCU(session);
    // The object must stay alive across both calls: Run uses the choice that SelectTarget made,
    // and the destructor undoes the nesting count only after the result is computed. A result
    // other than 0 from SelectTarget is returned as it is and Run is not called.
    ChangeStatusArgs call(*session, *status, wd, words.c_str(), text, m_nesting);
    const int result = call.SelectTarget();
    return result == 0 ? call.Run() : result;
}
