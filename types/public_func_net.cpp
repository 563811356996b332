/*
 * Runs a method of a .NET assembly as a public function, making the caller's context current in
 * the module base for the length of the call.
 */
#include "types/public_func_net.h"

#include "base/error_log.h"
#include "types/module_net_base.h"
#include "types/net_assembly.h"

#include <optional>
#include <string>

CPublicFuncNet::CPublicFuncNet(CPublicFuncList* list, const char* name, NetAssembly* assembly,
                               CModuleNetBase* moduleBase, int flags)
    : CPublicFuncVTL(list, name, flags), m_assembly(assembly), m_moduleBase(moduleBase) {}

int CPublicFuncNet::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* previous = m_moduleBase->SetContext(context);
    std::optional<std::string> exception;
    const int result = m_assembly->CallFunction(GetName(), argument, exception);
    if (exception)
        errplog(13001, "Exception in Net module %s funtion %s: %s",
                m_assembly->GetLocation().c_str(), GetName(), exception->c_str());
    // Putting back the previous context, not null, keeps nesting intact: when a call under A runs
    // one under B, A is current again afterwards.
    m_moduleBase->SetContext(previous);
    return result;
}
