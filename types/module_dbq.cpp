/*
 * Loads a procedure file and answers find, check and call requests for its functions. Create
 * resolves the name and fills m_context; the request methods then build a temporary context from
 * it, merge in the caller's through TakeOverCallerContext and hand the result to the matching
 * DbqModule function. They differ in how many of the caller's flags they carry over.
 */
#include "types/module_dbq.h"

#include "functions/framework/public_func_vtl.h"
#include "interfaces/session.h"
#include "types/dbq_loader.h"
#include "types/dbq_module.h"
#include "types/module_support.h"

#include <strings.h>

namespace {

// A compiled condition file: its symbols are shared by every module of the process.
bool is_companion_name(const std::string& name) {
    // Only the three characters after the last dot are compared, ignoring case: "rules.v2.COQ"
    // matches, and so does "rules.coqx", while "coq" without a dot does not.
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && strncasecmp(name.c_str() + dot + 1, "coq", 3) == 0;
}

} // namespace

CModuleDbq::CModuleDbq(ISession* session) : CModuleBase(session) {}

CModuleDbq::~CModuleDbq() {
    DbqModuleFree(&m_context);
}

const char* CModuleDbq::Name() {
    return m_moduleName.c_str();
}

int CModuleDbq::Create(IConfigurationComponent* component) {
    ISession* session = GetSession();
    if (!ReadModuleName(component, session, m_moduleName))
        return -1;
    if (m_moduleName.empty())
        return 0;
    // The session is filled in only when the context has none yet, and before the loader receives
    // the context.
    if (m_context.getCU() == nullptr)
        m_context.setCU(session);
    // This branch does not pass m_context to the loader, so the module's own context gains nothing
    // from such a file.
    if (is_companion_name(m_moduleName))
        return dbq_load_coq(session, nullptr, m_moduleName.c_str());
    return DbqModuleLoad(&m_context, m_moduleName.c_str());
}

int CModuleDbq::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) {
    VTL_DB_WD copy(m_context);
    TakeOverCallerContext(copy, context, true);
    // Of the caller's flags, a call adds just the argument-is-data bit; CheckFunction adds them
    // all.
    if (const VTL_DB_WD* from = as_vtl_db_wd(context))
        copy.callFlags |= from->callFlags & CPublicFuncVTL::kModeArgumentIsData;
    TraceModule(GetSession(), kTraceModuleCall, "CallFunction in ", m_moduleName, name);
    const int result = DbqModuleCall(&copy, name, FunctionNameLength(name), argument, text);
    if (result >= 0)
        TraceModule(GetSession(), kTraceModuleCallSucceeded, "CallFunction succeeded in ",
                    m_moduleName, name);
    else
        TraceModule(GetSession(), kTraceModuleCallFailed, "CallFunction failed in ", m_moduleName,
                    name);
    return result;
}

bool CModuleDbq::FindFunction(VTL_DB_WD* context, const char* name) {
    TraceModule(GetSession(), kTraceModuleFind, "FindFunction in ", m_moduleName, name);
    VTL_DB_WD copy(m_context);
    TakeOverCallerContext(copy, context, false);
    return DbqModuleFuncExists(&copy, name, FunctionNameLength(name));
}

int CModuleDbq::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    VTL_DB_WD copy(m_context);
    TakeOverCallerContext(copy, context, false);
    // The whole flag word is merged in, so that a mode the caller has set, such as
    // kModeBuildingMenu, is visible to the check.
    if (const VTL_DB_WD* from = as_vtl_db_wd(context))
        copy.callFlags |= from->callFlags;
    return DbqModuleCheck(&copy, name, FunctionNameLength(name), argument);
}

void CModuleDbq::dump(std::vector<std::string>& names) {
    DbqModuleCollectNames(&m_context, names);
}

void CModuleDbq::dump(std::FILE* stream) {
    DbqModuleDump(&m_context, stream);
}
