#include "platform/ado/properties.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/ado_objects.h"
#include "platform/com/com_object.h"

namespace platform::ado {

namespace {

constexpr ErrorContext kContext{"ADODB.Properties", nullptr, nullptr};

class PropertyObject : public platform::com::ComObject<PropertyObject, Property> {
public:
    PropertyObject(const std::u16string& name, const CComVariant& value)
        : m_name(static_cast<UINT>(name.size()), name.c_str()), m_value(value) {}

    HRESULT get_Name(BSTR* name) override { return m_name.CopyTo(name); }
    HRESULT get_Value(VARIANT* value) override {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        return VariantCopy(value, &m_value);
    }

private:
    CComBSTR m_name;
    CComVariant m_value;
};

class PropertiesObject : public platform::com::ComObject<PropertiesObject, Properties> {
public:
    explicit PropertiesObject(std::vector<std::pair<std::u16string, CComVariant>> items) {
        for (auto& [name, value] : items) {
            m_upper_names.push_back(UpperCase(name));
            m_items.emplace_back(new PropertyObject(name, value));
        }
    }

    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }
    HRESULT get_Item(VARIANT index, Property** item) override {
        try {
            if (!item)
                return E_POINTER;
            return m_items[IndexOf(index, m_items.size(), m_upper_names)].CopyTo(item);
        } catch (...) {
            return ResultOfCurrentException(kContext);
        }
    }

private:
    std::vector<CComPtr<Property>> m_items;
    std::vector<std::u16string> m_upper_names;
};

} // namespace

Properties* NewProperties(std::vector<std::pair<std::u16string, CComVariant>> items) {
    Properties* properties = new PropertiesObject(std::move(items));
    properties->AddRef();
    return properties;
}

} // namespace platform::ado

CComBSTR Property::GetName() {
    CComBSTR name;
    platform::ado::Check(get_Name(&name));
    return name;
}

CComVariant Property::GetValue() {
    CComVariant value;
    platform::ado::Check(get_Value(&value));
    return value;
}

LONG Properties::GetCount() {
    LONG count = 0;
    platform::ado::Check(get_Count(&count));
    return count;
}

PropertyPtr Properties::GetItem(const VARIANT& index) {
    PropertyPtr item;
    platform::ado::Check(get_Item(index, &item));
    return item;
}
