#include "types/app_type.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "types/default_slot.h"
#include "types/proc_single_step.h"
#include "types/type_trace.h"

#include <string>

namespace {

// Test-mask bits: the traces that the questions would write, the bit that keeps them on anyway,
// and the bits that ask for each installed answer to be logged.
constexpr int kQuietBits = 0x4 | 0x8 | 0x20;
constexpr int kKeepTraces = 0x100;
constexpr int kLogInstalledBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x20;
constexpr int kInstalledLine = 10009;

bool TracesToQuiet(int mask) {
    return (mask & kQuietBits) == kQuietBits && (mask & kKeepTraces) == 0;
}

void SetTestMask(ISession* session, int mask) {
    session->GetEnvironment().exec(("_QEL_TEST_=" + std::to_string(mask)).c_str());
}

// The questions run in a child of the caller's context, with the asking type as its base
// application when the caller's context is a real one.
void SetQuestionBaseApp(VTL_DB_WD& copy, VTL_DB_WD* context, CModuleContainer* asking) {
    if (as_vtl_db_wd(context) != nullptr)
        copy.SetBaseApp(asking);
}

} // namespace

CAppType::CAppType(ISession* session) : CModuleContainer(session) {}

bool CAppType::Init(IConfigurationComponent* component, CModuleContainer* parent) {
    DefaultSlot slot(m_session, &CObjectModel::DefaultApplicationType);
    return CModuleContainer::Init(component, parent, slot.Get());
}

int CAppType::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                           const char* text) {
    TraceTypeCall(m_session, kTraceCallFunction, *this, name);
    return CModuleContainer::CallFunction(context, name, argument, text);
}

CModuleBase* CAppType::FindFunction(VTL_DB_WD* context, const char* name) {
    TraceTypeCall(m_session, kTraceFindFunction, *this, name);
    return CModuleContainer::FindFunction(context, name);
}

int CAppType::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    return CModuleContainer::CheckFunction(context, name, argument);
}

int CAppType::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) {
    TraceTypeCall(m_session, kTraceBuildMenu, *this, name);
    return CModuleContainer::BuildMenu(context, name, first, menus);
}

bool CAppType::IsInstalled(VTL_DB_WD* context) {
    if (m_asked)
        return m_installed;
    const int mask = m_session != nullptr ? m_session->GetTestMask() : 0;
    const bool logAnswers = (mask & kLogInstalledBits) == kLogInstalledBits;
    CallState state;
    SaveCallState(state, m_session);
    VTL_DB_WD copy(context);
    SetQuestionBaseApp(copy, context, this);
    int answer = -1;
    for (CModuleContainer* type = this; type != nullptr && answer < 0; type = type->GetParent()) {
        answer = type->CallFunction(&copy, "CHECKINSTALLED", nullptr, nullptr);
        if (logAnswers)
            errplog(kInstalledLine, "%s->%s: CHECKINSTALLED -> %d", m_name.c_str(),
                    type->GetName().c_str(), answer);
    }
    m_installed = answer > 0;
    m_asked = true;
    RestoreCallState(state);
    return m_installed;
}

bool CAppType::CheckFuncSupported(VTL_DB_WD* context, const char* name, bool& supported) {
    return AskSupported("CHECKFUNCSUPPORTED", context, name, supported);
}

bool CAppType::CheckMenuSupported(VTL_DB_WD* context, const char* name, bool& supported) {
    return AskSupported("CHECKMENUSUPPORTED", context, name, supported);
}

bool CAppType::AskSupported(const char* question, VTL_DB_WD* context, const char* name,
                            bool& supported) {
    if (!IsInstalled(context))
        return false;
    CallState state;
    SaveCallState(state, m_session);
    VTL_DB_WD copy(context);
    SetQuestionBaseApp(copy, context, this);
    int answer = -1;
    for (CModuleContainer* type = this; type != nullptr && answer < 1; type = type->GetParent())
        answer = type->CallFunction(&copy, question, name, nullptr);
    RestoreCallState(state);
    if (answer < 0)
        return false;
    supported = answer == 1;
    return true;
}

void CAppType::SaveCallState(CallState& state, ISession* session) {
    state = CallState{};
    state.session = session;
    if (session == nullptr)
        return;
    QELENV& environment = session->GetEnvironment();
    state.errorlevel = environment.getInt("Errorlevel", 0);
    state.testMask = environment.getInt("_QEL_TEST_", 0);
    state.traceQuieted = TracesToQuiet(state.testMask);
    if (state.traceQuieted)
        SetTestMask(session, state.testMask & ~kQuietBits);
    state.singleStepWasOn = proc_trace_switch("get") != 0;
    if (state.singleStepWasOn)
        proc_trace_switch("off");
}

void CAppType::RestoreCallState(const CallState& state) {
    if (state.session == nullptr)
        return;
    state.session->GetEnvironment().putLong("Errorlevel", state.errorlevel);
    if (state.traceQuieted)
        SetTestMask(state.session, state.testMask);
    if (state.singleStepWasOn)
        proc_trace_switch("on");
}
