#pragma once
// CFolderType, the module container of a configured folder: its functions are traced and found
// in its modules; it builds no menus. Used on its session's calling thread only.

#include "types/module_container.h"

class CFolderType : public CModuleContainer {
public:
    explicit CFolderType(ISession* session);

    // The base initialisation with the object model's default folder type.
    bool Init(IConfigurationComponent* component, CModuleContainer* parent) override;
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    CModuleBase* FindFunction(VTL_DB_WD* context, const char* name) override;
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    // -1: a folder type has no menus.
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) override;
    int GetKind() override { return kFolderType; }
};
