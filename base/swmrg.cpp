#include "base/swmrg.h"

#include "base/error_log.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The kernel-object names of a lock are these prefixes followed by the owner's name; each must
// stay below this length. The lock is known by the first one.
constexpr const char* kNamePrefixes[] = {"SWMRGMutexNoWriter", "SWMRGEventNoReaders",
                                         "SWMRGSemNumReaders"};
constexpr std::size_t kMaxFullName = 100;
constexpr int kCreateFailedCode = 1030;

} // namespace

int swmrg_create(SWMRG* lock, const char* name) {
    if (!lock)
        return 0;
    lock->m_rwLock = nullptr;
    std::string fullName;
    if (name) {
        for (const char* prefix : kNamePrefixes) {
            if (std::strlen(prefix) + std::strlen(name) >= kMaxFullName) {
                errplog(kCreateFailedCode, "swmrg_create \"%s\": name too long", name);
                return 0;
            }
        }
        fullName = std::string(kNamePrefixes[0]) + name;
    }
    auto created = platform::os::NamedRwLock::Open(fullName);
    if (!created) {
        errplog(kCreateFailedCode, "swmrg_create \"%s\": %s", name ? name : "",
                std::strerror(errno));
        return 0;
    }
    lock->m_rwLock = created.release();
    return 1;
}

void swmrg_close(SWMRG* lock) {
    if (!lock)
        return;
    delete lock->m_rwLock;
    lock->m_rwLock = nullptr;
}

DWORD swmrg_enter_write(SWMRG* lock, DWORD timeout) {
    return lock && lock->m_rwLock ? lock->m_rwLock->EnterWrite(timeout) : WAIT_FAILED;
}

DWORD swmrg_enter_read(SWMRG* lock, DWORD timeout) {
    return lock && lock->m_rwLock ? lock->m_rwLock->EnterRead(timeout) : WAIT_FAILED;
}

BOOL swmrg_leave_write(SWMRG* lock) {
    return lock && lock->m_rwLock && lock->m_rwLock->LeaveWrite() ? TRUE : FALSE;
}

BOOL swmrg_leave_read(SWMRG* lock) {
    return lock && lock->m_rwLock && lock->m_rwLock->LeaveRead() ? TRUE : FALSE;
}

CSWMRG::CSWMRG(const char* name) {
    swmrg_create(&m_lock, name);
}

CSWMRG::~CSWMRG() {
    swmrg_close(&m_lock);
}

DWORD CSWMRG::LockWrite(DWORD timeout) {
    return swmrg_enter_write(&m_lock, timeout);
}

BOOL CSWMRG::UnlockWrite() {
    return swmrg_leave_write(&m_lock);
}

DWORD CSWMRG::LockRead(DWORD timeout) {
    return swmrg_enter_read(&m_lock, timeout);
}

BOOL CSWMRG::UnlockRead() {
    return swmrg_leave_read(&m_lock);
}

single_writer_guard::single_writer_guard(CSWMRG* lock)
    : m_lock(lock), m_granted(lock && lock->LockWrite(INFINITE) == WAIT_OBJECT_0) {}

single_writer_guard::~single_writer_guard() {
    if (m_granted)
        m_lock->UnlockWrite();
}

multiple_reader_guard::multiple_reader_guard(CSWMRG* lock)
    : m_lock(lock), m_granted(lock && lock->LockRead(INFINITE) == WAIT_OBJECT_0) {}

multiple_reader_guard::~multiple_reader_guard() {
    if (m_granted)
        m_lock->UnlockRead();
}
