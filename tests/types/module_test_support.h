#pragma once
// Test support of the module tests: the configuration component of a module of an element type
// (made in the session's configuration), and the condition function mdSeen() that records the
// folder, record and selection of the context it is evaluated in and is TRUE.

#include "platform/com/com_ptr.h"
#include "script/cond_func_registry.h"
#include "script/vtl_db_wd.h"
#include "types/component_text.h"
#include "types/module_config_support.h"
#include "types/module_container_map.h"

#include <string>

namespace modtest {

struct Seen {
    int calls = 0;
    IVantrelFolder* folder = nullptr;
    IRecordBuffer* record = nullptr;
    IVantrelSelection* selection = nullptr;
};

inline Seen& LastSeen() {
    static Seen seen;
    return seen;
}

inline int mdSeen(EvalState* state) {
    Seen& seen = LastSeen();
    const VTL_DB_WD* context = builtin_context(state);
    ++seen.calls;
    seen.folder = context ? context->getIFolder() : nullptr;
    seen.record = context ? context->getIRecordBuffer() : nullptr;
    seen.selection = context ? context->getISelection() : nullptr;
    return state->setResultBool(state, 1);
}

class ModuleTest : public modconfig::ModuleConfigTest {
protected:
    void SetUp() override {
        ModuleConfigTest::SetUp();
        condfunc_register("mdSeen", 0, cond_handler(mdSeen));
        LastSeen() = {};
    }

    // The module "Modules/<module>" of the element type, with "Type" kind and "ModuleName".
    CComPtr<IConfigurationComponent> ModuleComponent(const std::string& type,
                                                     const std::string& module,
                                                     const std::string& kind,
                                                     const std::string& moduleName) {
        AddType(modconfig::kEntityTypes, type);
        AddModule(modconfig::kEntityTypes, type, module, kind, moduleName);
        CONFIGTYPE part = CONFIGTYPE_None;
        CComPtr<IConfigurationComponent> types;
        if (!ConfigTypeFromName("ENTITY_TYPE", part) ||
            FAILED(m_session->GetConfiguration(part, &types)))
            return nullptr;
        return OwnChildComponent(
            OwnChildComponent(OwnChildComponent(types, type.c_str()), "Modules"), module.c_str());
    }
};

} // namespace modtest
