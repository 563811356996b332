// "___ForRecordCallFunc": a relation loop over the records that match one field value.
#include "functions/builtins/for_record_call_func.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/builtins/for_record_call_parse.h"
#include "script/vtl_db_wd.h"

#include <new>

int CForRecordCall_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    constexpr int kFailed = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // The loop argument built below names no folder, so the loop falls back to the context's own;
    // a context without one is refused before anything is read.
    if (wd == nullptr || wd->getIFolder() == nullptr)
        return kFailed;
    const char* folder = wd->getFolderName();
    if (empty(argument)) {
        errplog(5205, "(%s)%s: Argument empty", folder, GetName());
        return kFailed;
    }
    try {
        const builtins::ForRecordCall call = builtins::ParseForRecordCall(argument);
        // The parts are tested in a fixed order and only the first fault is logged: an argument
        // without command and field reports "no Command". A long value needs no test, since the
        // parser has cut it.
        const char* refusal = nullptr;
        if (call.command.empty())
            refusal = "no Command";
        else if (call.field.empty())
            refusal = "Field empty";
        else if (call.field.size() > builtins::kForRecordFieldMax)
            // A longer name is no field of the system; cut, it could name another one.
            refusal = "Field too long";
        else if (call.value.empty())
            refusal = "Key empty";
        if (refusal != nullptr) {
            errplog(5206, "(%s)%s: %s", folder, GetName(), refusal);
            return kFailed;
        }
        // For "STATUS = 5; ___Return_0" the argument becomes db= "STATUS = '5'" ___Return_0; the
        // call's text goes on unchanged.
        return CallPublic(wd, "___ForRela", builtins::ForRelaArgument(call).c_str(), text);
    } catch (const std::bad_alloc&) {
        errplog(3610, "Out of Memory");
        return kFailed;
    }
}
