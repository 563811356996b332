#pragma once
// CModuleDll, a function module: the plug-in library named by the module component, whose
// function table the module owns (none when the library did not load; the module then defines
// nothing). Calls pass the caller's context through unchanged. Used on the session's calling
// thread only.

#include "types/module_base.h"

#include <string>

class CPublicFuncList;

class CModuleDll : public CModuleBase {
public:
    explicit CModuleDll(ISession* session);
    // Deletes the library's table, which unloads the library.
    ~CModuleDll() override;

    // The substituted "ModuleName".
    const char* Name() override;
    // Reads "ModuleName" (own attribute only), substitutes it and loads the library when the
    // name is not empty: 0 once the attribute was read; -1 for a null component or an
    // unreadable attribute.
    int Create(IConfigurationComponent* component) override;
    // The library function's result; -1 without a table or for an empty name.
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    bool FindFunction(VTL_DB_WD* context, const char* name) override;
    // -117 without a table, for an empty name or an unknown function.
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    // Names are not collected from libraries.
    void dump(std::vector<std::string>& names) override;
    // The library's table prints itself.
    void dump(std::FILE* stream) override;

private:
    std::string m_moduleName;
    CPublicFuncList* m_functions = nullptr;
};
