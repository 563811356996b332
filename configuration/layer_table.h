#pragma once
// CLayerTable<T>: one LayerEntry per profile layer of an element. An entry with own data owns it;
// an entry without shows (borrows) the data of the nearest more general layer that has own data,
// or null. The table keeps that rule on every change, so a read never searches. Not
// synchronised: the owning configuration's lock guards it.

#include <cstdint>
#include <memory>
#include <vector>

template <class T> struct LayerEntry {
    bool m_own = false;      // the layer has data of its own
    T* m_data = nullptr;     // own data, or the data this layer falls through to, or null
    std::uint32_t m_tag = 0; // kept for the caller, not interpreted
};

template <class T> class CLayerTable {
public:
    explicit CLayerTable(std::uint32_t layerCount) : m_entries(layerCount) {}
    ~CLayerTable() {
        for (LayerEntry<T>& entry : m_entries)
            if (entry.m_own)
                delete entry.m_data;
    }
    CLayerTable(const CLayerTable&) = delete;
    CLayerTable& operator=(const CLayerTable&) = delete;

    std::uint32_t GetLayerCount() const { return static_cast<std::uint32_t>(m_entries.size()); }
    std::uint32_t GetOwnCount() const { return m_ownCount; }
    bool IsValid(int layer) const {
        return layer >= 0 && static_cast<size_t>(layer) < m_entries.size();
    }
    // The entry of a valid layer.
    LayerEntry<T>& operator[](int layer) { return m_entries[static_cast<size_t>(layer)]; }
    const LayerEntry<T>& operator[](int layer) const {
        return m_entries[static_cast<size_t>(layer)];
    }

    // Makes data the own data of a valid layer that has none; the more particular layers up to
    // the next one with own data fall through to it.
    void Adopt(int layer, std::unique_ptr<T> data) {
        LayerEntry<T>& entry = (*this)[layer];
        entry.m_own = true;
        entry.m_data = data.release();
        ShowBelow(layer, entry.m_data);
        ++m_ownCount;
    }

    // Frees the own data of a valid layer that has some; the layer and the more particular layers
    // up to the next one with own data fall through to the next more general layer's data.
    void Release(int layer) {
        LayerEntry<T>& entry = (*this)[layer];
        T* const general = IsValid(layer + 1) ? (*this)[layer + 1].m_data : nullptr;
        delete entry.m_data;
        entry.m_own = false;
        entry.m_data = general;
        ShowBelow(layer, general);
        --m_ownCount;
    }

private:
    void ShowBelow(int layer, T* data) {
        for (int below = layer - 1; below >= 0 && !(*this)[below].m_own; --below)
            (*this)[below].m_data = data;
    }

    std::vector<LayerEntry<T>> m_entries;
    std::uint32_t m_ownCount = 0;
};
