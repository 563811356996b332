#include "configuration/config_liveness.h"

#include "configuration/configuration.h"

namespace configuration {

namespace {

// The configurations that COM objects have reached, and the serial numbers of their elements.
struct Registry {
    std::mutex mutex;
    std::unordered_map<Configuration*, std::shared_ptr<ConfigLiveness>> configurations;
    std::uint64_t lastSerial = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

std::shared_ptr<ConfigLiveness> ConfigLiveness::Of(Configuration* configuration) {
    if (configuration == nullptr)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    std::shared_ptr<ConfigLiveness>& entry = registry.configurations[configuration];
    if (entry == nullptr)
        entry = std::make_shared<ConfigLiveness>(configuration);
    return entry;
}

void ConfigLiveness::ConfigurationDestroyed(Configuration* configuration) {
    std::shared_ptr<ConfigLiveness> liveness;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        auto found = registry.configurations.find(configuration);
        if (found == registry.configurations.end())
            return;
        liveness = std::move(found->second);
        registry.configurations.erase(found);
        liveness->m_serials.clear();
    }
    std::unique_lock<std::mutex> gate(liveness->m_gateMutex);
    liveness->m_closed = true;
    liveness->m_gateIdle.wait(gate, [&] { return liveness->m_calls == 0; });
}

void ConfigLiveness::ElementDestroyed(Configuration* owner, const void* element) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto found = registry.configurations.find(owner);
    if (found != registry.configurations.end())
        found->second->m_serials.erase(element);
}

std::uint64_t ConfigLiveness::Track(const void* element) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto [position, added] = m_serials.try_emplace(element, 0);
    if (added)
        position->second = ++registry.lastSerial;
    return position->second;
}

bool ConfigLiveness::IsAlive(const void* element, std::uint64_t serial) const {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto found = m_serials.find(element);
    return found != m_serials.end() && found->second == serial;
}

bool ConfigLiveness::EnterCall() {
    std::lock_guard<std::mutex> gate(m_gateMutex);
    if (m_closed)
        return false;
    ++m_calls;
    return true;
}

void ConfigLiveness::LeaveCall() {
    std::lock_guard<std::mutex> gate(m_gateMutex);
    if (--m_calls == 0)
        m_gateIdle.notify_all();
}

LiveCall::LiveCall(const std::shared_ptr<ConfigLiveness>& liveness) {
    if (liveness == nullptr || !liveness->EnterCall())
        return;
    m_entered = liveness.get();
    m_lock = m_entered->GetConfiguration()->GetCriticalSection();
    EnterCriticalSection(m_lock);
}

LiveCall::~LiveCall() {
    if (m_entered == nullptr)
        return;
    LeaveCriticalSection(m_lock);
    m_entered->LeaveCall();
}

} // namespace configuration
