#include "script/history_folder.h"

#include "base/heap_text.h"
#include "script/entity_type_fit.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

const char* history_folder_name(ISession* session, VTL_DB_WD& context) {
    char* type = context.getEntityType();
    const bool document = type == nullptr || *type == '\0' ||
                          subst_starts_nocase(type, "qel.doc") ||
                          EntityTypeFits(session, "qel.doc", type, false);
    str_free(&type);
    return document ? "HISTORY_DOCUMENT" : "HISTORY_PART";
}
