#include "configuration/config_change_set.h"

#include "configuration/abstract_attribute.h"
#include "configuration/config_attribute.h"
#include "configuration/config_component.h"
#include "configuration/config_element.h"
#include "configuration/super_attribute.h"

void CConfigChangeSet::Notify(int code, CConfigElementBase* element, int layer) {
    if (!m_suspendRecording)
        Record(code, element, layer);
    if (!m_suspendListeners)
        Inform(code, element, layer);
}

void CConfigChangeSet::Record(int code, CConfigElementBase* element, int layer) {
    if (code == kRemoved || !element->HasOwnData(layer))
        return;
    LayerDataBase& data = element->GetLayerData(layer, true);
    const int state = data.m_changeState;
    switch (code) {
    case kAboutToRemove:
        if (state != configuration::kStored)
            m_pending.erase({element, layer});
        // Data never saved has no row to delete.
        if (state != configuration::kToInsert)
            m_deletedKeys.push_back(data.m_QELKEY);
        break;
    case kAdded:
        if (state == configuration::kStored) {
            data.m_changeState = configuration::kToInsert;
            m_pending.insert({element, layer});
        }
        break;
    case kOverwritten:
        if (state == configuration::kStored) {
            data.m_changeState = configuration::kToUpdate;
            m_pending.insert({element, layer});
        }
        break;
    default:
        break;
    }
}

void CConfigChangeSet::Inform(int code, CConfigElementBase* element, int layer) {
    // By index: a listener may register or remove listeners while it is told.
    for (std::size_t slot = 0; slot < m_listeners.size(); ++slot) {
        CConfigChangeListener* const listener = m_listeners[slot];
        if (!listener)
            continue;
        switch (element->GetElementKind()) {
        case 0:
            if (auto* component = dynamic_cast<CConfigComponent*>(element))
                listener->ComponentChanged(code, layer, component);
            break;
        case 1:
            if (auto* attribute = dynamic_cast<CConfigAttribute*>(element))
                listener->AttributeChanged(code, layer, attribute);
            break;
        case 2:
            if (auto* super = dynamic_cast<CSuperAttribute*>(element))
                listener->SuperAttributeChanged(code, layer, super);
            break;
        case 3:
            if (auto* abstract = dynamic_cast<CAbstractAttribute*>(element))
                listener->AbstractAttributeChanged(code, layer, abstract);
            break;
        default:
            break;
        }
    }
}

bool CConfigChangeSet::HasChanges() const {
    return !m_deletedKeys.empty() || !m_pending.empty();
}

void CConfigChangeSet::SetTracking(bool suspended) {
    m_suspendRecording = suspended;
    m_suspendListeners = suspended;
}

void CConfigChangeSet::Reset(bool suspended) {
    Clear();
    SetTracking(suspended);
}

void CConfigChangeSet::Clear() {
    m_deletedKeys.clear();
    m_pending.clear();
}

std::size_t CConfigChangeSet::AddListener(CConfigChangeListener* listener) {
    for (std::size_t slot = 0; slot < m_listeners.size(); ++slot) {
        if (!m_listeners[slot]) {
            m_listeners[slot] = listener;
            return slot;
        }
    }
    m_listeners.push_back(listener);
    return m_listeners.size() - 1;
}

void CConfigChangeSet::RemoveListener(std::size_t slot) {
    if (slot + 1 == m_listeners.size())
        m_listeners.pop_back();
    else if (slot < m_listeners.size())
        m_listeners[slot] = nullptr;
}
