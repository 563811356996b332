#pragma once
// The per-layer data of the four element kinds: a component's row key and change state, an
// attribute's value, a super link's target and an abstract flag. Plain records copied by value;
// a super link's component is not owned.

#include <string>

class CConfigComponent;

// The change state of a layer's data: what the next save must do with its row.
namespace configuration {
inline constexpr int kStored = 0;   // the row is as the table holds it
inline constexpr int kToUpdate = 1; // the row exists and must be updated
inline constexpr int kToInsert = 2; // the row must be inserted
} // namespace configuration

// Components.
struct LayerDataBase {
    double m_QELKEY = 0; // the row's key in this layer's profile; 0 until one is drawn
    int m_changeState = configuration::kStored;
};

// Attributes: the row's VALUE.
struct AttributeLayerData : LayerDataBase {
    std::string m_value;
};

// Super links: the value is the super component's full path name.
struct SuperAttributeLayerData : AttributeLayerData {
    CConfigComponent* m_superComponent = nullptr;
};

// Abstract flags: the value is "TRUE" or "FALSE", the flag the same.
struct AbstractAttributeLayerData : AttributeLayerData {
    bool m_abstract = false;
};

namespace configuration {

// Copies what a record carries beyond its key and change state (overwriting a layer's data keeps
// the existing record's key and state).
inline void CopyPayload(LayerDataBase&, const LayerDataBase&) {}
inline void CopyPayload(AttributeLayerData& to, const AttributeLayerData& from) {
    to.m_value = from.m_value;
}
inline void CopyPayload(SuperAttributeLayerData& to, const SuperAttributeLayerData& from) {
    to.m_value = from.m_value;
    to.m_superComponent = from.m_superComponent;
}
inline void CopyPayload(AbstractAttributeLayerData& to, const AbstractAttributeLayerData& from) {
    to.m_value = from.m_value;
    to.m_abstract = from.m_abstract;
}

} // namespace configuration
