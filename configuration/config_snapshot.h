#pragma once
// ConfigSnapshot<T>: what an iterator of the configuration walks: the elements it was given, in
// order, each remembered with its serial number in the configuration's liveness registry, and
// the position. Init runs once, under the configuration's lock, before the iterator is handed
// out; the position may then be moved from any thread. Reading the current element enters the
// configuration (LiveCall), so a removed element or a configuration that is gone answers
// E_UNEXPECTED and is never touched.

#include "configuration/config_liveness.h"
#include "platform/com/hresult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace configuration {

template <class T> class ConfigSnapshot {
public:
    void Init(std::shared_ptr<ConfigLiveness> liveness, const std::vector<T*>& elements) {
        m_liveness = std::move(liveness);
        m_entries.reserve(elements.size());
        for (T* element : elements)
            m_entries.push_back({element, m_liveness->Track(element)});
        m_position = 0;
        m_initialised = true;
    }
    bool IsInitialised() const { return m_initialised; }

    // E_UNEXPECTED before Init; else back to the first element.
    HRESULT Reset() {
        if (!m_initialised)
            return E_UNEXPECTED;
        m_position = 0;
        return S_OK;
    }
    // E_UNEXPECTED before Init, E_FAIL when already past the last element; else one step on.
    HRESULT Next() {
        if (!m_initialised)
            return E_UNEXPECTED;
        std::size_t position = m_position.load();
        do {
            if (position >= m_entries.size())
                return E_FAIL;
        } while (!m_position.compare_exchange_weak(position, position + 1));
        return S_OK;
    }
    // read(T&) -> HRESULT on the current element, under the configuration's lock: E_FAIL past the
    // last element, E_UNEXPECTED when the element or the configuration is gone. The caller has
    // checked Init.
    template <class Read> HRESULT ReadCurrent(Read&& read) const {
        try {
            LiveCall call(m_liveness);
            if (!call)
                return E_UNEXPECTED;
            const std::size_t position = m_position.load();
            if (position >= m_entries.size())
                return E_FAIL;
            const Entry& entry = m_entries[position];
            if (!m_liveness->IsAlive(entry.element, entry.serial))
                return E_UNEXPECTED;
            return read(*entry.element);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    struct Entry {
        T* element;
        std::uint64_t serial;
    };

    std::shared_ptr<ConfigLiveness> m_liveness;
    std::vector<Entry> m_entries;
    std::atomic<std::size_t> m_position{0};
    bool m_initialised = false;
};

} // namespace configuration
