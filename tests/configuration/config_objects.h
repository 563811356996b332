#pragma once
// Test support of the configuration COM object tests: wide texts, component objects made for
// tree components, and what an object or an iterator shows, read as a client reads it.

#include "configuration/config_component.h"
#include "configuration/configuration_component.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objtest {

inline CComBSTR B(const std::string& text) {
    return CComBSTR(std::string_view(text));
}

inline std::string Text(BSTR text) {
    return platform::com::BstrToAnsi(text);
}

// A new object wrapping the component.
inline CComPtr<IConfigurationComponent> Wrap(CConfigComponent* component) {
    CComPtr<IConfigurationComponent> object;
    EXPECT_EQ(CConfigurationComponent::Create(component, &object), S_OK);
    return object;
}

// The object's name, or "<hr>" when get_Name fails.
inline std::string NameOf(IConfigurationComponent* object) {
    CComBSTR name;
    const HRESULT hr = object->get_Name(&name);
    return hr == S_OK ? Text(name) : "<" + std::to_string(hr) + ">";
}

// The attribute's visible value, or "<hr>".
inline std::string Get(IConfigurationComponent* object, const std::string& name,
                       bool ignoreSuper = false) {
    CComBSTR value;
    const HRESULT hr =
        object->GetAttribute(B(name), ignoreSuper ? VARIANT_TRUE : VARIANT_FALSE, &value);
    return hr == S_OK ? Text(value) : "<" + std::to_string(hr) + ">";
}

// The child of that name as a new object, or null.
inline CComPtr<IConfigurationComponent> Child(IConfigurationComponent* object,
                                              const std::string& name) {
    VARIANT variant;
    variant.vt = VT_BSTR;
    CComBSTR text = B(name);
    variant.bstrVal = text;
    CComPtr<IConfigurationComponent> child;
    object->GetChildComponent(variant, VARIANT_FALSE, &child);
    return child;
}

// "name=value" of each attribute, read until a read or Next fails.
inline std::vector<std::string> Walk(IConfigurationAttributeIterator* iterator) {
    std::vector<std::string> seen;
    for (;;) {
        CComBSTR name, value;
        if (iterator->get_Name(&name) != S_OK || iterator->get_value(&value) != S_OK)
            break;
        seen.push_back(Text(name) + "=" + Text(value));
        if (iterator->Next() != S_OK)
            break;
    }
    return seen;
}

// The name of each component, read until a read or Next fails.
inline std::vector<std::string> Walk(IConfigurationComponentIterator* iterator) {
    std::vector<std::string> seen;
    for (;;) {
        CComPtr<IConfigurationComponent> component;
        if (iterator->get_Component(&component) != S_OK)
            break;
        seen.push_back(NameOf(component));
        if (iterator->Next() != S_OK)
            break;
    }
    return seen;
}

inline std::vector<std::string> Attributes(IConfigurationComponent* object, bool ignoreSuper) {
    CComPtr<IConfigurationAttributeIterator> iterator;
    EXPECT_EQ(object->GetAttributeIterator(ignoreSuper ? VARIANT_TRUE : VARIANT_FALSE, &iterator),
              S_OK);
    return iterator ? Walk(iterator) : std::vector<std::string>{};
}

inline std::vector<std::string> Children(IConfigurationComponent* object, bool ignoreSuper) {
    CComPtr<IConfigurationComponentIterator> iterator;
    EXPECT_EQ(object->GetComponentIterator(ignoreSuper ? VARIANT_TRUE : VARIANT_FALSE, &iterator),
              S_OK);
    return iterator ? Walk(iterator) : std::vector<std::string>{};
}

} // namespace objtest
