#include "script/last_created_process.h"

#include "base/error_log.h"
#include "base/product_identity.h"
#include "platform/os/debug_output.h"
#include "platform/os/last_error.h"
#include "platform/os/process.h"
#include "platform/os/wait_result.h"
#include "script/env_dic.h"

#include <cstdint>

namespace {

constexpr int kWaitCode = 10011;
constexpr int kKillCode = 10012;

// The normal outcomes are logged only when bit 0 of the debug word asks for the process trace.
bool Tracing() {
    return (CProductIdentity::GetInstance()->GetDebugMask() & 1) != 0;
}

// A handle owned by the record: closed when the last user lets it go.
std::shared_ptr<void> Own(HANDLE handle) {
    if (!handle)
        return nullptr;
    return std::shared_ptr<void>(handle, [](void* h) { CloseHandle(h); });
}

std::string NumberOrEmpty(std::intptr_t value) {
    return value != 0 ? std::to_string(value) : std::string();
}

std::intptr_t HandleNumber(const std::shared_ptr<void>& handle) {
    return reinterpret_cast<std::intptr_t>(handle.get());
}

} // namespace

LastCreatedProcess::LastCreatedProcess(EnvDic* environment) : m_environment(environment) {}

LastCreatedProcess::~LastCreatedProcess() {
    Clear();
}

void LastCreatedProcess::Set(HANDLE process, DWORD processId, HANDLE thread, DWORD threadId,
                             const char* name) {
    std::lock_guard lock(m_mutex);
    ClearLocked();
    m_process = Own(process);
    m_processId = processId;
    m_thread = Own(thread);
    m_threadId = threadId;
    m_name = name ? name : "";
    ExportLocked();
}

void LastCreatedProcess::Clear() {
    std::lock_guard lock(m_mutex);
    ClearLocked();
}

void LastCreatedProcess::ClearLocked() {
    m_process.reset();
    m_processId = 0;
    m_thread.reset();
    m_threadId = 0;
    m_name.clear();
}

void LastCreatedProcess::ExportVariables() {
    std::lock_guard lock(m_mutex);
    ExportLocked();
}

void LastCreatedProcess::ExportLocked() {
    if (!m_environment)
        return;
    m_environment->put(("STARTED_PROCESSID=" + NumberOrEmpty(m_processId)).c_str());
    m_environment->put(("STARTED_THREADID=" + NumberOrEmpty(m_threadId)).c_str());
    m_environment->put(("STARTED_PROCESSHANDLE=" + NumberOrEmpty(HandleNumber(m_process))).c_str());
    m_environment->put(("STARTED_THREADHANDLE=" + NumberOrEmpty(HandleNumber(m_thread))).c_str());
    m_environment->put(("STARTED_PROCESSNAME=" + m_name).c_str());
}

LastCreatedProcess::Target LastCreatedProcess::Current() const {
    std::lock_guard lock(m_mutex);
    return {m_process, m_name.empty() ? "unknown ProcessName" : m_name};
}

int LastCreatedProcess::WaitForInputIdle(DWORD timeout) {
    const Target target = Current();
    if (!target.process)
        return -2;
    return static_cast<int>(::WaitForInputIdle(target.process.get(), timeout));
}

int LastCreatedProcess::WaitWhileRunning(DWORD timeout, bool pump) {
    if (pump && timeout == 0)
        return -2;
    const Target target = Current();
    if (!target.process) {
        if (Tracing())
            errplog(kWaitCode, "last Process running? no Last Process definied");
        return -2;
    }
    const char* name = target.name.c_str();
    const DWORD result = WaitForSingleObject(target.process.get(), timeout);
    if (pump) {
        OutputDebugStringA(
            result == WAIT_OBJECT_0  ? "LastCreatedProcess::WaitWhileRunning(): WAIT_OBJECT_0\n"
            : result == WAIT_TIMEOUT ? "LastCreatedProcess::WaitWhileRunning(): WAIT_TIMEOUT\n"
                                     : "LastCreatedProcess::WaitWhileRunning(): WAIT_FAILED\n");
    }
    if (result == WAIT_OBJECT_0) {
        if (Tracing())
            errplog(kWaitCode, "last Process not running \"%s\" (WAIT_OBJECT_0)", name);
        return 0;
    }
    if (result == WAIT_TIMEOUT) {
        if (Tracing())
            errplog(kWaitCode, "last Process still running \"%s\" (timeout=%ld msec)", name,
                    static_cast<long>(timeout));
        return 1;
    }
    errplog(kWaitCode,
            pump ? "last Process running? \"%s\" (Error calling MsgWaitForMultipleObjects! "
                   "lasError=0x%8.8X)"
                 : "last Process running? \"%s\" (Error calling WaitForSingleObject! "
                   "lasError=0x%8.8X)",
            name, GetLastError());
    return -3;
}

int LastCreatedProcess::Kill() {
    const Target target = Current();
    if (!target.process) {
        if (Tracing())
            errplog(kKillCode, "Kill last Process: no last Process definied");
        return -2;
    }
    const char* name = target.name.c_str();
    const DWORD result = WaitForSingleObject(target.process.get(), 10);
    if (result == WAIT_OBJECT_0) {
        if (Tracing())
            errplog(kKillCode, "last Process not running \"%s\" (WAIT_OBJECT_0)", name);
        return 0;
    }
    if (result != WAIT_TIMEOUT) {
        errplog(
            kKillCode,
            "last Process running? \"%s\" (Error calling WaitForSingleObject! lasError=0x%8.8X)",
            name, GetLastError());
        return -3;
    }
    if (Tracing())
        errplog(kWaitCode, "last Process still running \"%s\" . Will be killed!", name);
    // The programs the process started in its group end with it.
    if (!TerminateProcessGroup(target.process.get())) {
        errplog(kKillCode, "last Process \"%s\". Error calling TerminateProcess() -> 0x%8.8X", name,
                GetLastError());
        return -4;
    }
    if (Tracing())
        errplog(kKillCode, "last Process \"%s\" successfully killed!", name);
    return 0;
}
