#include "platform/dotnet/managed_object.h"

#include "platform/dotnet/mono_api.h"

#include <utility>

namespace platform::dotnet {

ManagedObject::~ManagedObject() {
    if (m_handle != 0)
        mono_gchandle_free(m_handle);
}

ManagedObject::ManagedObject(ManagedObject&& other) noexcept
    : m_handle(std::exchange(other.m_handle, 0)) {}

ManagedObject& ManagedObject::operator=(ManagedObject&& other) noexcept {
    if (this != &other) {
        if (m_handle != 0)
            mono_gchandle_free(m_handle);
        m_handle = std::exchange(other.m_handle, 0);
    }
    return *this;
}

ManagedObject Keep(MonoObject* object) {
    return ManagedObject(object != nullptr ? mono_gchandle_new(object, 0) : 0);
}

MonoObject* Target(const ManagedObject& object) {
    return object.IsNull() ? nullptr : mono_gchandle_get_target(object.Handle());
}

} // namespace platform::dotnet
