#pragma once
// ConfigLiveness: whether a configuration and the elements of its tree still exist, for the COM
// objects that keep plain pointers into a tree that may change or go away under them. An object
// remembers an element with a serial number (Track); the element is alive while the registry
// still gives it that number, so an element freed and another made at the same address never
// pass for each other. Every call of such an object runs as a LiveCall: it enters the
// configuration's gate, then its lock; the configuration's destruction closes the gate and waits
// for the calls in progress. Any thread; the registry and each gate have their own mutex.

#include "platform/os/critical_section.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

class Configuration;

namespace configuration {

class ConfigLiveness {
public:
    explicit ConfigLiveness(Configuration* configuration) : m_configuration(configuration) {}
    ConfigLiveness(const ConfigLiveness&) = delete;
    ConfigLiveness& operator=(const ConfigLiveness&) = delete;

    // The liveness of a configuration that exists, made on first use; null for null.
    static std::shared_ptr<ConfigLiveness> Of(Configuration* configuration);
    // Called first in the configuration's destructor: closes its gate, waits for the calls in
    // progress and forgets its elements.
    static void ConfigurationDestroyed(Configuration* configuration);
    // Called by the destructor of an element of the configuration: its serial number is gone.
    static void ElementDestroyed(Configuration* owner, const void* element);

    // The element's serial number: the one it has, or a new one. The caller holds the
    // configuration's lock, so the element exists.
    std::uint64_t Track(const void* element);
    // The element exists and still has the serial number.
    bool IsAlive(const void* element, std::uint64_t serial) const;
    Configuration* GetConfiguration() const { return m_configuration; }

private:
    friend class LiveCall;

    bool EnterCall();
    void LeaveCall();

    Configuration* m_configuration;
    // Guarded by the registry's mutex.
    std::unordered_map<const void*, std::uint64_t> m_serials;
    std::mutex m_gateMutex;
    std::condition_variable m_gateIdle;
    bool m_closed = false; // guarded by m_gateMutex
    int m_calls = 0;       // guarded by m_gateMutex
};

// One call on a configuration's tree: while it lasts, the configuration exists and its lock is
// held. False when the configuration is gone (or there is none).
class LiveCall {
public:
    explicit LiveCall(const std::shared_ptr<ConfigLiveness>& liveness);
    ~LiveCall();
    LiveCall(const LiveCall&) = delete;
    LiveCall& operator=(const LiveCall&) = delete;

    explicit operator bool() const { return m_entered != nullptr; }

private:
    ConfigLiveness* m_entered = nullptr;
    LPCRITICAL_SECTION m_lock = nullptr;
};

} // namespace configuration
