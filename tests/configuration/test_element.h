#pragma once
// Test support of the configuration tests: an attribute-like element of the tests' own, whose
// value in a layer is the data's value, and layer data made from a value and a key.

#include "configuration/config_element.h"
#include "configuration/configuration.h"

#include <cstdint>
#include <optional>
#include <string>

namespace configtest {

class TestElement : public CConfigElement<AttributeLayerData> {
public:
    TestElement(Configuration* owner, std::uint32_t layers) : CConfigElement(owner, layers) {}
    int GetElementKind() const override { return 1; }
    std::string GetName() const override { return "Color"; }
    std::string GetValue(int layer, bool ownOnly) const override {
        return GetLayerData(layer, ownOnly).m_value;
    }
    std::optional<std::string> FindValue(int layer, bool ownOnly) const override {
        const AttributeLayerData* data = FindLayerData(layer, ownOnly);
        return data ? std::optional<std::string>(data->m_value) : std::nullopt;
    }
    double GetParentKey(int, bool) const override { return 0.00001; }
    int GetDepth() const override { return 1; }
};

inline AttributeLayerData Data(const std::string& value, double key = 0) {
    AttributeLayerData data;
    data.m_value = value;
    data.m_QELKEY = key;
    return data;
}

} // namespace configtest
