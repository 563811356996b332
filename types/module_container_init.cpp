// A type's reads and writes of its configuration component: the common initialisation (name,
// own attributes, default flag, Abstract flag, modules) and the writing of one attribute.
#include "types/module_container.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "types/component_text.h"
#include "types/create_module.h"

#include <cctype>
#include <string_view>

namespace {

// An attribute's symbol key: its name upper-cased, without trailing white space.
std::string SymbolKey(std::string name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    base::ansi_upper(name);
    return name;
}

// Only "1" and "TRUE" (any case) make a type its kind's default.
bool DeclaresDefault(std::string value) {
    base::ansi_upper(value);
    return value == "1" || value == "TRUE";
}

constexpr const char* kDefaultSymbol = "ISDEFAULT";
constexpr int kModuleFailure = 3101;

} // namespace

bool CModuleContainer::Init(IConfigurationComponent* component, CModuleContainer* parent,
                            CModuleContainer*& defaultSlot) {
    if (component == nullptr)
        return false;
    m_component = component;
    m_parent = parent;
    ReadComponentName(component, m_name);

    CComPtr<IConfigurationAttributeIterator> attributes;
    if (FAILED(component->GetAttributeIterator(VARIANT_TRUE, &attributes)) || !attributes)
        return false;
    std::string name;
    std::string value;
    while (ReadIteratorAttribute(attributes, name, value)) {
        m_symbols[SymbolKey(name)] = value;
        if (FAILED(attributes->Next()))
            break;
    }

    // The first type of a kind that declares itself default stays the default; later ones keep
    // the attribute among their symbols.
    const auto declared = m_symbols.find(kDefaultSymbol);
    if (defaultSlot == nullptr && declared != m_symbols.end()) {
        if (DeclaresDefault(declared->second))
            defaultSlot = this;
        m_symbols.erase(declared);
    }

    VARIANT_BOOL abstract = VARIANT_FALSE;
    if (SUCCEEDED(component->get_Abstract(&abstract)) && abstract != VARIANT_FALSE)
        m_abstract = true;

    CComPtr<IConfigurationComponent> modules = OwnChildComponent(component, "Modules");
    if (!modules)
        return true;
    CComPtr<IConfigurationComponentIterator> children;
    if (FAILED(modules->GetComponentIterator(VARIANT_TRUE, &children)) || !children)
        return false;
    for (;;) {
        CComPtr<IConfigurationComponent> child;
        if (FAILED(children->get_Component(&child)) || !child)
            break;
        if (std::unique_ptr<CModuleBase> module = CreateModule(child, m_session)) {
            m_modules.push_back(std::move(module));
        } else {
            std::string childName;
            ReadComponentName(child, childName);
            errplog(kModuleFailure, "Failure in CreateModule of Element %s, Module %s",
                    m_name.c_str(), childName.c_str());
        }
        if (FAILED(children->Next()))
            break;
    }
    return true;
}

bool CModuleContainer::WriteSymbol(const char* name, const char* value, int mode) {
    constexpr int kSetOnly = 0;
    constexpr int kPublishOnly = 1;
    if (!m_component || name == nullptr)
        return false;
    CComPtr<IConfigurationAttributeIterator> attributes;
    if (FAILED(m_component->GetAttributeIterator(VARIANT_TRUE, &attributes)) || !attributes)
        return false;
    // An own attribute keeps the spelling it has.
    std::string spelling = name;
    const std::string key = SymbolKey(name);
    std::string ownName;
    std::string ownValue;
    while (ReadIteratorAttribute(attributes, ownName, ownValue)) {
        if (SymbolKey(ownName) == key) {
            spelling = ownName;
            break;
        }
        if (FAILED(attributes->Next()))
            break;
    }
    // A write that the component refuses is reported, not taken into the symbols.
    if (mode != kPublishOnly) {
        if (FAILED(m_component->SetAttribute(CComBSTR(std::string_view(spelling)),
                                             CComBSTR(std::string_view(value ? value : "")),
                                             VARIANT_FALSE)))
            return false;
        m_symbols[key] = value ? value : "";
    }
    if (mode != kSetOnly &&
        (FAILED(m_component->Save(VARIANT_FALSE)) || FAILED(m_component->Publish())))
        return false;
    return true;
}
