#pragma once
// A single-writer/multiple-reader lock shared by every process of this user that opens the same
// name (a POSIX shared-memory object), or private to the process when opened without a name.
// Write access belongs to a thread and is recursive, and the writer may also take read access;
// read access is counted per process and may be given back by any of its threads. A writer or
// reader process that dies is purged by the next waiter, so it never blocks the lock for ever.
// The last close, in whatever process, removes the shared object. Any thread may call any member.

#include "platform/com/win_types.h"

#include <memory>
#include <string>

namespace platform::os {

struct RwLockMapping;

class NamedRwLock {
public:
    // Opens the lock of that name, creating it on first use; an empty name gives a lock private
    // to this process. Null when the name cannot be used or the shared object cannot be made or
    // opened (errno tells why).
    static std::unique_ptr<NamedRwLock> Open(const std::string& name);
    ~NamedRwLock();
    NamedRwLock(const NamedRwLock&) = delete;
    NamedRwLock& operator=(const NamedRwLock&) = delete;

    // Both enters wait up to timeout ms (INFINITE: for ever) and return WAIT_OBJECT_0 when access
    // is granted, WAIT_TIMEOUT (nothing taken) or WAIT_FAILED.
    DWORD EnterWrite(DWORD timeout);
    DWORD EnterRead(DWORD timeout);
    // false when the calling thread holds no write access.
    bool LeaveWrite();
    // false when this process holds no read access.
    bool LeaveRead();

    // The shared-memory object behind a lock name, with its leading "/"; empty when the name is
    // too long for one.
    static std::string SharedObjectName(const std::string& name);

private:
    explicit NamedRwLock(std::shared_ptr<RwLockMapping> mapping);
    std::shared_ptr<RwLockMapping> m_mapping;
};

} // namespace platform::os
