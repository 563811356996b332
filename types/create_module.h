#pragma once
// CreateModule, the factory of the modules that a module container owns: the component's "Type"
// chooses the kind and the new module loads its file. The caller owns the module.

#include "types/module_base.h"

#include <memory>

struct ISession;
struct IConfigurationComponent;

// The module of the component's "Type" (read with inheritance, compared in upper case: "DBQ",
// "DLL", "MNU", "NET"), already created from the component even when its file did not load; null
// for a null component, an unreadable "Type" or any other kind.
std::unique_ptr<CModuleBase> CreateModule(IConfigurationComponent* component, ISession* session);
