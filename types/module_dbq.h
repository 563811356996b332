#pragma once
// CModuleDbq, a procedure module: the procedure file named by the module component, loaded into
// a working-data context that the module owns. Each call runs on a copy of that context which
// takes over the caller's folder, record and selection, so that the module's own context never
// changes. Used on the session's calling thread only.

#include "script/vtl_db_wd.h"
#include "types/module_base.h"

#include <string>

class CModuleDbq : public CModuleBase {
public:
    explicit CModuleDbq(ISession* session);
    // Frees the procedure module (DbqModuleFree), then the context.
    ~CModuleDbq() override;

    // The substituted "ModuleName".
    const char* Name() override;
    // Reads "ModuleName" (own attribute only), substitutes it and loads the procedure file, or
    // for a ".coq" name its symbols alone into the process-wide list: the loader's code; 0 for an
    // empty name; -1 for a null component or an unreadable attribute.
    int Create(IConfigurationComponent* component) override;
    // Runs a declared function on a copy of the module context: its result; -1 when unknown.
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    bool FindFunction(VTL_DB_WD* context, const char* name) override;
    // The declaration's state bits (the caller's flag word is kept); -117 when unknown.
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    void dump(std::vector<std::string>& names) override;
    void dump(std::FILE* stream) override;

    // The module's own context (its procedures, symbols and functions).
    VTL_DB_WD& GetModuleContext() { return m_context; }

private:
    std::string m_moduleName;
    VTL_DB_WD m_context;
};
