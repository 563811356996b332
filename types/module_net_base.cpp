/*
 * Keeps the state through which a plug-in calls back into the session while one of its functions
 * runs. Each object registers under a number, and that number is what the managed side receives
 * instead of a pointer. SetContext marks the start and end of a call and records its thread;
 * CallInProgress gives out the object only to that thread, after which Substitute and CallFunction
 * work on the recorded context.
 */
#include "types/module_net_base.h"

#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"

#include <map>
#include <mutex>

namespace {

// Numbers start at 1 and only grow, so the number of a destroyed object is not given to a later
// one and finds nothing.
struct Registry {
    std::mutex mutex;
    std::int64_t lastNumber = 0;                    // mutex
    std::map<std::int64_t, CModuleNetBase*> states; // mutex
};

// Never destroyed: a plug-in's thread may ask for a number while the process ends.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

CModuleNetBase::CModuleNetBase() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    m_number = ++registry.lastNumber;
    registry.states[m_number] = this;
}

CModuleNetBase::~CModuleNetBase() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.states.erase(m_number);
}

VTL_DB_WD* CModuleNetBase::SetContext(VTL_DB_WD* context) {
    VTL_DB_WD* previous = m_context;
    if (context == nullptr) {
        m_context = nullptr;
        m_session = nullptr;
        // A default id equals that of no running thread, so CallInProgress refuses from here on.
        m_callThread = std::thread::id();
    } else if (VTL_DB_WD* tagged = as_vtl_db_wd(context)) {
        m_context = tagged;
        m_session = tagged->getCU();
        m_callThread = std::this_thread::get_id();
    }
    return previous;
}

int CModuleNetBase::Substitute(const char* text, std::string& out) {
    // Cleared first so that a failure leaves no earlier text behind.
    out.clear();
    if (m_context == nullptr)
        return -1;
    // A text whose values could not be read is no text.
    const std::optional<std::string> expanded =
        m_context->substitute(text != nullptr ? text : "").textOr(std::nullopt);
    if (!expanded)
        return -1;
    out = *expanded;
    return 0;
}

int CModuleNetBase::CallFunction(const char* name, const char* argument) {
    CObjectModel* objectModel = m_session != nullptr ? m_session->GetObjectModel() : nullptr;
    if (m_context == nullptr || objectModel == nullptr)
        return -1;
    std::string passed = argument != nullptr ? argument : "";
    if (!passed.empty()) {
        const SubstitutionResult substituted = m_session->SubstituteFunctions(m_context, argument);
        // An argument whose values could not be read (logged) is never passed as empty: the
        // function is not called.
        if (substituted.failed())
            return -1;
        // A substitution that did not fail but gave no text passes an empty argument.
        passed = substituted.textOr(std::nullopt).value_or("");
    }
    return objectModel->CallFunction(m_context, name, passed.c_str(), "");
}

CModuleNetBase* CModuleNetBase::CallInProgress(std::int64_t number) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.states.find(number);
    // The thread id is atomic because SetContext writes it without taking this mutex.
    if (found == registry.states.end() ||
        found->second->m_callThread.load() != std::this_thread::get_id())
        return nullptr;
    return found->second;
}
