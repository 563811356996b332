/*
 * Each read starts from an empty COM text or pointer, makes the call, and writes the caller's
 * output only once the call has succeeded. The wrappers release what the calls hand out, so no
 * path frees anything by hand.
 */
#include "types/component_text.h"

#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

#include <string_view>

bool ReadOwnAttribute(IConfigurationComponent* component, const char* name, std::string& value) {
    CComBSTR text;
    // VARIANT_TRUE keeps the lookup to the component itself; CreateModule passes VARIANT_FALSE to
    // read with inheritance.
    if (component == nullptr ||
        FAILED(component->GetAttribute(CComBSTR(std::string_view(name)), VARIANT_TRUE, &text)))
        return false;
    value = platform::com::BstrToAnsi(text);
    return true;
}

CComPtr<IConfigurationComponent> OwnChildComponent(IConfigurationComponent* component,
                                                   const char* name) {
    CComPtr<IConfigurationComponent> child;
    if (component == nullptr || FAILED(component->GetChildComponent(
                                    CComVariant(std::string_view(name)), VARIANT_TRUE, &child)))
        return nullptr;
    return child;
}

bool ReadComponentName(IConfigurationComponent* component, std::string& name) {
    CComBSTR text;
    if (component == nullptr || FAILED(component->get_Name(&text)))
        return false;
    name = platform::com::BstrToAnsi(text);
    return true;
}

bool ReadIteratorAttribute(IConfigurationAttributeIterator* iterator, std::string& name,
                           std::string& value) {
    CComBSTR nameText;
    CComBSTR valueText;
    // Both texts are fetched before either output is written, so a failing value leaves name
    // unchanged too. The iterator must not be null.
    if (FAILED(iterator->get_Name(&nameText)) || FAILED(iterator->get_value(&valueText)))
        return false;
    name = platform::com::BstrToAnsi(nameText);
    value = platform::com::BstrToAnsi(valueText);
    return true;
}
