// "___Lock", "___UnLock" and "___ForceUnLock": the lock bit of the context's record.
#include "functions/builtins/lock_funcs.h"

#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "functions/builtins/builtin_log.h"
#include "functions/framework/pubfunc_callsource.h"
#include "interfaces/application_role.h"
#include "interfaces/replication_state.h"
#include "interfaces/session.h"
#include "platform/com/current_error.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr int kLogCode = 3880;
constexpr std::uint32_t kReadRight = 0x01;
constexpr std::uint32_t kWriteRight = 0x02;
constexpr std::uint32_t kLockBit = 0x80;

constexpr int kFailed = -1;
constexpr int kLockedByOther = 1;
constexpr int kNotReadable = 2;
constexpr int kNotGroupMember = 2;
constexpr int kNoWriteRight = 3;
constexpr int kNoLockRight = 4;
constexpr int kOtherSite = 5;
constexpr int kHookRefused = 6;
constexpr int kPostHookFailed = 7;

// The context and session of a real call that may go on, or none after the call's -1 (an
// argument logged with the function's name).
struct LockCall {
    VTL_DB_WD* wd = nullptr;
    ISession* session = nullptr;
    std::string userId;
};

std::optional<LockCall> StartCall(CPublicFuncVTL& function, VTL_DB_WD* context,
                                  const char* argument) {
    LockCall call;
    call.wd = as_vtl_db_wd(context);
    call.session = function.GetUser();
    if (call.wd == nullptr || call.session == nullptr)
        return std::nullopt;
    if (!empty(argument)) {
        builtins::LogCallLine(kLogCode, call.session, call.wd, "%s: Argument not supported!",
                              function.GetName());
        return std::nullopt;
    }
    call.userId = call.session->GetEnvString("USERID");
    if (call.wd->getIRecordBuffer() == nullptr || empty(call.userId.c_str()))
        return std::nullopt;
    return call;
}

// Whether a condition query's context is one a real call would work on.
std::optional<LockCall> QueryCall(CPublicFuncVTL& function, VTL_DB_WD* context,
                                  const char* argument) {
    if (!empty(argument))
        return std::nullopt;
    return StartCall(function, context, argument);
}

// The installation's hook with ApplLockErrMsg emptied first: its result; none when the context's
// types and the built-in table have no function of that name, which lets the call go on.
std::optional<int> CallHook(ISession& session, VTL_DB_WD* wd, const char* hook) {
    session.GetEnvironment().set("ApplLockErrMsg=");
    if (!session.FunctionExists(wd, hook))
        return std::nullopt;
    return session.DispatchFunction(wd, hook, nullptr, nullptr);
}

// A hook before the change that goes on for 0 and, when allowed, 1; refuses for 2 and, with a
// line, for anything else.
bool HookLetsGoOn(const LockCall& call, const char* function, const char* hook, bool oneGoesOn) {
    const std::optional<int> answer = CallHook(*call.session, call.wd, hook);
    if (!answer || *answer == 0 || (oneGoesOn && *answer == 1))
        return true;
    const bool refusal = oneGoesOn ? *answer == 2 : *answer == 1;
    if (!refusal)
        builtins::LogCallLine(kLogCode, call.session, call.wd,
                              oneGoesOn ? "%s: public function %s must return 0, 1 or 2 not %d!"
                                        : "%s: public function %s must return 0 or 1 not %d!",
                              function, hook, *answer);
    return false;
}

// Whether the record's file belongs to another site, or to this one while it is being handed on.
bool ReplicationRefuses(const LockCall& call) {
    const int field = call.wd->getFieldNo("FILE_ORIG_AT");
    if (field < 0)
        return false;
    char* value = call.wd->getFieldValueAt(field);
    std::string site = value != nullptr ? trim(value, value) : "";
    str_free(&value);
    if (site.empty())
        return false;
    const IApplicationRole* role = call.session->GetApplicationRole();
    if (role == nullptr || !role->IsLocation(site.c_str()))
        return true;
    const IReplicationState* replication = call.session->GetReplicationInfo();
    return replication != nullptr && replication->HasFileOrigTo(call.wd->getIRecordBuffer());
}

bool Holds(std::uint32_t rights, std::uint32_t wanted) {
    return (rights & wanted) == wanted;
}

// What ends a lock call before it would set the lock: its result, none when it may go on.
std::optional<int> LockEnds(const LockCall& call) {
    if (call.wd->isLocked())
        return call.wd->isLockedByMe() ? 0 : kLockedByOther;
    if (!Holds(static_cast<std::uint32_t>(call.wd->getElementRights()), kReadRight))
        return kNotReadable;
    const auto typeRights = static_cast<std::uint32_t>(call.wd->getTypeRights());
    if (!Holds(typeRights, kWriteRight))
        return kNoWriteRight;
    if (!Holds(typeRights, kLockBit))
        return kNoLockRight;
    if (ReplicationRefuses(call))
        return kOtherSite;
    return std::nullopt;
}

// The outcome of writing a lock change.
struct Written {
    int result = 0;      // the setter's code, 0 written, or -1
    bool failed = false; // the record write failed: the record is read again
    bool reread = false; // ... and the context holds what the database holds now
};

// Sets OWNER (when given) and the lock bit, or clears the bit, under a kernel-rights guard and
// writes the record; the guard ends with the write, whatever way it is left. A refused write is
// one error-log line of the function with the database's reason.
Written WriteLockChange(const LockCall& call, const char* function, const char* owner, bool lock) {
    Written written;
    {
        const KernelRights kernel(call.session->GetKernelRightsCounter());
        written.result = call.session->setRights(call.wd, owner, "", "", lock ? kLockBit : 0,
                                                 lock ? 0 : kLockBit);
        if (written.result != 0)
            return written;
        if (call.wd->updateRecord() == 0)
            return written;
    }
    written.result = kFailed;
    written.failed = true;
    const std::string reason = platform::com::CurrentErrorDescription();
    builtins::LogCallLine(kLogCode, call.session, call.wd, "%s: the record cannot be written: %s",
                          function,
                          reason.empty() ? "the database refused the write" : reason.c_str());
    // What another caller wrote meanwhile; the record is read without kernel rights, as the user
    // sees it.
    written.reread = call.wd->rereadRecord() == 0;
    return written;
}

} // namespace

int CLock_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const int source = pubfunc_callsource(text);
    if (source >= 0) {
        const std::optional<LockCall> call = QueryCall(*this, context, argument);
        return source == kCallSourceCheckCond2 && call && !LockEnds(*call) ? 1 : 0;
    }
    if (VTL_DB_WD* wd = as_vtl_db_wd(context))
        wd->rereadRecord();
    const std::optional<LockCall> call = StartCall(*this, context, argument);
    if (!call)
        return kFailed;
    if (const std::optional<int> ended = LockEnds(*call))
        return *ended;
    if (!HookLetsGoOn(*call, "___Lock", "PreLock", true))
        return kHookRefused;
    const Written written = WriteLockChange(*call, "___Lock", call->userId.c_str(), true);
    if (!written.failed)
        return written.result;
    if (written.reread && call->wd->isLocked())
        return call->wd->isLockedByMe() ? 0 : kLockedByOther;
    return kFailed;
}

int CUnLock_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const int source = pubfunc_callsource(text);
    if (source >= 0) {
        const std::optional<LockCall> call = QueryCall(*this, context, argument);
        return source == kCallSourceCheckCond2 && call && call->wd->isLockedByMe() ? 1 : 0;
    }
    const std::optional<LockCall> call = StartCall(*this, context, argument);
    if (!call)
        return kFailed;
    if (!call->wd->isLocked())
        return 0;
    if (!call->wd->isLockedByMe())
        return kLockedByOther;
    if (!HookLetsGoOn(*call, "___UnLock", "PreUnLock", true))
        return kHookRefused;
    const Written written = WriteLockChange(*call, "___UnLock", "", false);
    if (!written.failed)
        return written.result;
    if (written.reread)
        return !call->wd->isLocked() ? 0 : !call->wd->isLockedByMe() ? kLockedByOther : kFailed;
    return kFailed;
}

namespace {

// The value of the installation's condition "isForceUnLockGrpMember" for the context, negative
// (and logged) when it cannot be evaluated.
int ForceUnLockGroupMember(const LockCall& call, bool logError) {
    const int member = call.wd->checkCondition("isForceUnLockGrpMember");
    if (member < 0 && logError)
        builtins::LogCallLine(kLogCode, call.session, call.wd,
                              "___ForceUnLock: Evaluation-Error in condition "
                              "isForceUnLockGrpMember!");
    return member;
}

} // namespace

int CForceUnLock_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const int source = pubfunc_callsource(text);
    if (source >= 0) {
        const std::optional<LockCall> call = QueryCall(*this, context, argument);
        return source == kCallSourceCheckCond2 && call && call->wd->isLocked() &&
                       ForceUnLockGroupMember(*call, false) >= 1
                   ? 1
                   : 0;
    }
    const std::optional<LockCall> call = StartCall(*this, context, argument);
    if (!call)
        return kFailed;
    if (!call->wd->isLocked())
        return 0;
    if (ForceUnLockGroupMember(*call, true) < 1)
        return kNotGroupMember;
    if (!HookLetsGoOn(*call, "___ForceUnLock", "PostForceUnLockApplInstalled", false))
        return kHookRefused;
    const Written written = WriteLockChange(*call, "___ForceUnLock", "", false);
    if (written.failed)
        // Another caller released the lock meanwhile: this call released nothing.
        return written.reread && !call->wd->isLocked() ? 0 : kFailed;
    if (written.result != 0)
        return written.result;
    const std::optional<int> after = CallHook(*call->session, call->wd, "PostForceUnLock");
    if (!after || *after == 0)
        return 0;
    if (*after != 1)
        builtins::LogCallLine(kLogCode, call->session, call->wd,
                              "___ForceUnLock: public function %s must return 0 or 1 not %d!",
                              "PostForceUnLock", *after);
    return kPostHookFailed;
}
