// "___ReplicatorCopyFile": the replicator's file copy with a deciphered password.
#include "functions/builtins/repl_copy_file_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/secret_mask.h"
#include "base/text_scan.h"
#include "functions/builtins/repl_copy_line.h"
#include "functions/framework/public_func_list.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <new>

// Rebuilds the substituted argument into the copy line and hands it to the installed function,
// whose result is passed through unchanged. The guards run from cheapest to dearest, each with its
// own negative code; a substitution that fails is turned into null and so ends as -3, just like an
// empty one.
int CReplCopyFile_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return -1;
    if (empty(argument))
        return -2;
    try {
        const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, argument)));
        if (empty(substituted.get()))
            return -3;
        const builtins::ReplCopyLine call = builtins::RebuildReplCopyLine(substituted.get());
        // Must be set up before the call: it lives until the return value has been computed, so
        // the whole of CallFunction runs under it.
        const ScopedSecret password(call.password);
        CObjectModel* model = GetObjectModel();
        return model != nullptr ? model->CallFunction(wd, "ReplTextcopy", call.line.c_str(), "")
                                : CPublicFuncList::kUnknownName;
    } catch (const std::bad_alloc&) {
        return -4;
    }
}
