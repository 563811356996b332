/*
 * Answers status questions about a context's record from its fields, its lock flags and the
 * session. The site check reads its field through the text helper and treats a missing field, a
 * missing value and a blank one alike, as no restriction. Once a site is named, a missing session
 * or role refuses the change, while missing replication info does not.
 */
#include "jobs/status_record.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/application_role.h"
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cstring>

std::optional<std::string> RecordFieldText(VTL_DB_WD& context, const char* field) {
    const int number = context.getFieldNo(field);
    if (number < 0)
        return std::nullopt;
    char* value = context.getFieldValueAt(number);
    if (value == nullptr)
        return std::nullopt;
    std::string text = value;
    str_free(&value);
    return text;
}

bool MayChangeStatusHere(VTL_DB_WD& context) {
    std::string site = RecordFieldText(context, "FILE_ORIG_AT").value_or("");
    if (empty(site.c_str()))
        return true;
    trim(site.data(), site.c_str());
    // The trim works in the buffer and leaves the string's own length alone, so the length is cut
    // to the terminator.
    site.resize(std::strlen(site.c_str()));
    ISession* session = context.getCU();
    IApplicationRole* role = session != nullptr ? session->GetApplicationRole() : nullptr;
    IReplicationState* replication = session != nullptr ? session->GetReplicationInfo() : nullptr;
    if (role == nullptr || !role->IsLocation(site.c_str()))
        return false;
    return replication == nullptr || !replication->HasFileOrigTo(context.getIRecordBuffer());
}

bool IsLockedByAnotherUser(VTL_DB_WD& context) {
    return context.isLocked() && !context.isLockedByMe();
}
