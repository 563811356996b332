#include "types/dbq_module.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"
#include "types/dbq_loader.h"
#include "types/procedure_list.h"

int DbqModuleLoad(VTL_DB_WD* context, const char* fileName) {
    int result = 0;
    DbqReader* reader = dbq_open(context, fileName, &result);
    if (reader == nullptr)
        return result;
    result = op2db(context, reader);
    dbq_close(reader);
    return result;
}

int DbqModuleFree(VTL_DB_WD* context) {
    if (!script::is_vtl_db_wd(context)) {
        errplog(2510, "DbqModuleFree():no VTL_DB_WD struct");
        return -1;
    }
    symlist_free(context);
    delete context->symbols;
    context->symbols = nullptr;
    proc_free_procedures(*context);
    str_free(&context->moduleDesc);
    return 0;
}
