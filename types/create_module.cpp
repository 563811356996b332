/*
 * Turns a component's "Type" text into one of four module classes and has the new object load
 * itself. CreateModule reads and upper-cases the text, NewModule picks the class, and Create then
 * runs on the same component.
 */
#include "types/create_module.h"

#include "interfaces/configuration_interfaces.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "types/module_dbq.h"
#include "types/module_dll.h"
#include "types/module_mnu.h"
#include "types/module_net.h"

#include <string>
#include <string_view>

namespace {

// The comparison is exact, so the caller must pass the type in upper case already.
std::unique_ptr<CModuleBase> NewModule(const std::string& type, ISession* session) {
    if (type == "DLL")
        return std::make_unique<CModuleDll>(session);
    if (type == "MNU")
        return std::make_unique<CModuleMnu>(session);
    if (type == "DBQ")
        return std::make_unique<CModuleDbq>(session);
    if (type == "NET")
        return std::make_unique<CModuleNet>(session);
    return nullptr;
}

} // namespace

std::unique_ptr<CModuleBase> CreateModule(IConfigurationComponent* component, ISession* session) {
    if (component == nullptr)
        return nullptr;
    CComBSTR text;
    if (FAILED(component->GetAttribute(CComBSTR(std::string_view("Type")), VARIANT_FALSE, &text)))
        return nullptr;
    std::string type = platform::com::BstrToAnsi(text);
    // Only the letters a to z are shifted, whatever the locale: "dbq" becomes "DBQ", while digits
    // and bytes above 127 stay as they are.
    for (char& c : type) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    std::unique_ptr<CModuleBase> module = NewModule(type, session);
    // A module whose file does not load is kept: it defines nothing.
    if (module != nullptr)
        module->Create(component);
    return module;
}
