#pragma once
// CPublicFuncNet, a function of a .NET module: an exposed method of the plug-in's class, run by
// name with the argument text as its one String; the method's Int32 is the result. Conditions,
// rights and the default argument behave as for every public function. The function belongs to
// the module's function list and uses the module's assembly and callback state (not owned); it
// runs on the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class NetAssembly;
class CModuleNetBase;

class CPublicFuncNet : public CPublicFuncVTL {
public:
    CPublicFuncNet(CPublicFuncList* list, const char* name, NetAssembly* assembly,
                   CModuleNetBase* moduleBase, int flags);

    // Runs the method with the context as the callback state's current one, restored afterwards;
    // the text is not passed. The method's result; 1001 (logged, 13001) when it threw; -1 when
    // the bridge could not call it.
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

private:
    NetAssembly* m_assembly;
    CModuleNetBase* m_moduleBase;
};
