/*
 * Forwards find, check and call requests to the function table of a plug-in library. Create fills
 * m_functions, the other methods pass it on with the name and the length from FunctionNameLength,
 * and the destructor releases it. Until a library has loaded the table is null, and it is handed
 * to the dllmodule functions as such.
 */
#include "types/module_dll.h"

#include "functions/framework/dll_module.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/module_support.h"

CModuleDll::CModuleDll(ISession* session) : CModuleBase(session) {}

CModuleDll::~CModuleDll() {
    dllmodule_free(m_functions);
}

const char* CModuleDll::Name() {
    return m_moduleName.c_str();
}

// A library that fails to load does not change the result: 0 says only that the name was read, and
// m_functions may still be null.
int CModuleDll::Create(IConfigurationComponent* component) {
    ISession* session = GetSession();
    if (!ReadModuleName(component, session, m_moduleName))
        return -1;
    if (!m_moduleName.empty())
        m_functions = dllmodule_load(m_moduleName.c_str(), session);
    return 0;
}

int CModuleDll::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) {
    TraceModule(GetSession(), kTraceModuleCall, "CallFunction in ", m_moduleName, name);
    const int result =
        dllmodule_callfunc(m_functions, context, name, FunctionNameLength(name), argument, text);
    // These two lines carry no blank before the module name.
    TraceModule(GetSession(), result >= 0 ? kTraceModuleCallSucceeded : kTraceModuleCallFailed,
                result >= 0 ? "CallFunction succeeded in" : "CallFunction failed in", m_moduleName,
                name);
    return result;
}

// The caller's context is ignored; the lookup depends on the table and the name alone.
bool CModuleDll::FindFunction(VTL_DB_WD*, const char* name) {
    TraceModule(GetSession(), kTraceModuleFind, "FindFunction in ", m_moduleName, name);
    return dllmodule_findfunc(m_functions, name, FunctionNameLength(name));
}

int CModuleDll::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    return dllmodule_checkcond(m_functions, context, name, FunctionNameLength(name), argument);
}

void CModuleDll::dump(std::vector<std::string>&) {}

void CModuleDll::dump(std::FILE* stream) {
    dllmodule_dump(m_functions, stream);
}
