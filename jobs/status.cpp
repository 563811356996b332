#include "jobs/status.h"

#include "jobs/change_status_def_list.h"

// The table holds no status: no key matches and no record has a status, so the key and the
// names are empty and every icon is the default one.

const char* STATUS::GetStatusNameByKey(const char*) {
    return nullptr;
}

const char* STATUS::GetStatusIconByKey(const char*) {
    return kDefaultIcon;
}

const char* STATUS::GetStatusKey(VTL_DB_WD*) {
    return "";
}

const char* STATUS::GetStatusName(VTL_DB_WD*) {
    return "";
}

const char* STATUS::GetStatusNameText(VTL_DB_WD*) {
    return "";
}

const char* STATUS::GetStatusIcon(VTL_DB_WD*) {
    return kDefaultIcon;
}

const char* STATUS::GetStatusFieldName(VTL_DB_WD*) {
    return "STATUSKEY";
}

const char* STATUS::GetStartStatusKey(VTL_DB_WD*) {
    // No status to start in: a new record keeps the status key it was given.
    return "";
}

const char* STATUS::GetOnEnterByKey(const char*) {
    return nullptr;
}

std::unique_ptr<ISubstStatusChanges> STATUS::NewChangeStatusDefList(VTL_DB_WD*, const char*) {
    // The table holds no transition, so none applies.
    return std::make_unique<ChangeStatusDefList>(std::vector<const ChangeStatusDef*>{});
}

std::unique_ptr<ISubstStatusChanges> STATUS::NewChangeStatusDefListAll(VTL_DB_WD*) {
    // Every transition of the table: there is none.
    return std::make_unique<ChangeStatusDefList>(std::vector<const ChangeStatusDef*>{});
}
