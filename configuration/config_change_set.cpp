#include "configuration/config_change_set.h"

#include "configuration/config_element.h"

void CConfigChangeSet::Notify(int code, CConfigElementBase* element, int layer) {
    if (m_suspendRecording || code == kRemoved || !element->HasOwnData(layer))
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
