#pragma once
// ManagedObject, a reference to an object of the .NET runtime kept across calls: it holds a GC
// handle, since the collector moves objects, and frees it when it goes. Move-only. Made and read
// by the calls of platform/dotnet only; any thread.

#include <cstdint>

namespace platform::dotnet {

class ManagedObject {
public:
    ManagedObject() = default;
    // Takes a handle made by the runtime layer (0: no object).
    explicit ManagedObject(std::uint32_t handle) : m_handle(handle) {}
    ~ManagedObject();
    ManagedObject(ManagedObject&& other) noexcept;
    ManagedObject& operator=(ManagedObject&& other) noexcept;
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    bool IsNull() const { return m_handle == 0; }
    std::uint32_t Handle() const { return m_handle; }

private:
    std::uint32_t m_handle = 0;
};

} // namespace platform::dotnet
