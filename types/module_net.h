#pragma once
// CModuleNet, a function module of a .NET plug-in assembly named by the module component: the
// assembly is loaded into the process's .NET runtime, one instance of its exposed class is made
// and given a callback object, and each exposed method becomes a function of the module's list.
// Calls run on a copy of the module's context that takes over the caller's. A module that cannot
// load its assembly exists and defines nothing. Used on the session's calling thread only.

#include "script/vtl_db_wd.h"
#include "types/module_base.h"

#include <memory>
#include <string>

class CPublicFuncList;
class CModuleNetBase;
class NetAssembly;

class CModuleNet : public CModuleBase {
public:
    explicit CModuleNet(ISession* session);
    // Deletes the function list, then the callback state and the assembly's wrapper; the
    // assembly itself stays loaded.
    ~CModuleNet() override;

    // The substituted "ModuleName": the assembly's path.
    const char* Name() override;
    // Reads "ModuleName" (own attribute only) and substitutes it; loads the assembly, makes the
    // instance, hands it the callback object and builds the function list. 1 loaded; 0 for an
    // empty name; -1 for a null component, an unreadable attribute or any failure to load
    // (without a runtime one 13001 line names the cause).
    int Create(IConfigurationComponent* component) override;
    // The function's result through the list (flags, defaults, trace); -1 without a list or for
    // an empty name.
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    bool FindFunction(VTL_DB_WD* context, const char* name) override;
    // The list's condition state with the caller's context; -117 without a list, for an empty
    // name or an unknown function.
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    // Names are not collected from assemblies.
    void dump(std::vector<std::string>& names) override;
    // The function list prints itself.
    void dump(std::FILE* stream) override;

private:
    // An empty list, then a function for each accepted exposed method: 1; the bridge's code when
    // the walk failed (the functions added until then stay).
    int CreateFunctionList();

    std::string m_moduleName;
    VTL_DB_WD m_context;
    std::unique_ptr<NetAssembly> m_assembly;
    std::unique_ptr<CModuleNetBase> m_moduleBase;
    std::unique_ptr<CPublicFuncList> m_functions;
};
