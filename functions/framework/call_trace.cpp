// The call trace lines and the call depth around one public-function call.
#include "functions/framework/call_trace.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "platform/os/tick_count.h"
#include "script/vtl_db_wd.h"

#include <cstring>

namespace {

bool IsTracing(const ISession* session) {
    return session != nullptr && (session->GetTestMask() & kCallTraceMask) == kCallTraceMask;
}

// "___ErrLog" writes to the same log: its calls are not traced.
bool IsTraced(CPublicFuncVTL* function) {
    return std::strcmp(function->GetName(), "___ErrLog") != 0;
}

// The context's folder name, "no DB" without a tagged context or a folder name.
const char* TraceFolder(VTL_DB_WD* context) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* name = wd ? wd->getFolderName() : nullptr;
    return name != nullptr && name[0] != '\0' ? name : "no DB";
}

const char* BlankAsEmpty(const char* text) {
    return empty(text) ? "" : text;
}

} // namespace

void TraceEnter(CPublicFuncList& list, CPublicFuncVTL* function, VTL_DB_WD* context,
                const char* argument, const char* text, CallStart& start) {
    ISession* session = list.GetOwner();
    if (IsTracing(session)) {
        start = {true, GetTickCount()};
        if (IsTraced(function))
            errplog(5160, "(%d(%d):%s)(+%d) %s arg=%s txt=%s", session->GetSessionNumber(),
                    static_cast<int>(session->GetReferenceCount()), TraceFolder(context),
                    list.GetCallDepth(), function->GetName(), BlankAsEmpty(argument),
                    BlankAsEmpty(text));
    }
    list.IncCallDepth();
}

void TraceLeave(CPublicFuncList& list, CPublicFuncVTL* function, VTL_DB_WD* context, int result,
                const CallStart& start) {
    list.DecCallDepth();
    ISession* session = list.GetOwner();
    if (!IsTracing(session) || !IsTraced(function))
        return;
    // Unsigned difference: correct across a wrap of the millisecond clock.
    const unsigned elapsed = start.taken ? GetTickCount() - start.ticks : 0;
    errplog(5161, "(%d(%d):%s)(-%d) %s -> %d (%9.3f)", session->GetSessionNumber(),
            static_cast<int>(session->GetReferenceCount()), TraceFolder(context),
            list.GetCallDepth(), function->GetName(), result, elapsed / 1000.0);
}
