#pragma once
// Test support of the component tests: a configuration with a three-layer tree below a root,
// built from paths, and the tree shown as text.

#include "configuration/config_component.h"
#include "configuration/configuration.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace configtest {

class ComponentTree : public testing::Test {
protected:
    ComponentTree() : m_root(&m_config, 3, "Root") {
        m_root.SetLayerData(2, LayerDataBase{}, false);
    }

    // Creates the components of a path of names separated by "/" below the root in the layer
    // (each with CreateChild, overwrite off; existing ones are kept) and answers the last.
    CConfigComponent* Make(const std::string& path, int layer = 0) {
        CConfigComponent* at = &m_root;
        std::istringstream names(path);
        for (std::string name; std::getline(names, name, '/');) {
            CConfigComponent* child = at->FindChildComponent(name, true, true, layer);
            at = child ? child : at->CreateChild(name, false, layer);
            EXPECT_NE(at, nullptr) << path;
            if (!at)
                return nullptr;
        }
        return at;
    }
    // The component of a path of names below the root as seen in the layer, or null.
    CConfigComponent* At(const std::string& path, int layer = 0) {
        return m_root.ResolvePath("/" + path, true, false, layer);
    }
    // The components seen below a component in the layer (super components ignored), with their
    // attributes: "a[x=1](b c)".
    static std::string Tree(const CConfigComponent& component, int layer) {
        std::string shown;
        CConfigComponent::ComponentList children;
        component.GetChildComponents(children, true, false, layer);
        for (const auto& [key, child] : children) {
            shown += (shown.empty() ? "" : " ") + child->GetName();
            CConfigComponent::AttributeList attributes;
            child->GetAttributes(attributes, true, false, layer);
            std::string values;
            for (const auto& [name, attribute] : attributes)
                values += (values.empty() ? "" : ",") + attribute->GetName() + "=" +
                          attribute->GetValue(layer, false);
            if (!values.empty())
                shown += "[" + values + "]";
            const std::string below = Tree(*child, layer);
            if (!below.empty())
                shown += "(" + below + ")";
        }
        return shown;
    }
    // The layers with own data of an element, e.g. "02", or "-".
    static std::string OwnLayers(const CConfigElementBase& element) {
        std::string layers;
        for (int layer = 0; layer <= element.GetLastLayer(); ++layer)
            if (element.HasOwnData(layer))
                layers += std::to_string(layer);
        return layers.empty() ? "-" : layers;
    }
    void Track() { m_config.GetChangeSet().SetTracking(false); }

    Configuration m_config;
    CConfigComponent m_root;
};

} // namespace configtest
