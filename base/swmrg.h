#pragma once
// The named single-writer/multiple-reader lock: the plain record SWMRG with its free functions,
// the class CSWMRG around it and the scoped guards. Every lock of any process that forms the same
// name is the same lock; a null name makes a lock private to the process. Any thread.

#include "platform/com/win_types.h"
#include "platform/os/named_rw_lock.h"
#include "platform/os/wait_result.h"

// Null lock: not created, or its creation failed; every enter and leave then fails at once.
struct SWMRG {
    platform::os::NamedRwLock* m_rwLock;
};

// 1 when the lock exists; else 0 with a null lock, logged in the error log. A name that makes a
// full kernel-object name of 100 or more characters fails.
int swmrg_create(SWMRG* lock, const char* name);
void swmrg_close(SWMRG* lock);
// Wait results: WAIT_OBJECT_0 granted, WAIT_TIMEOUT (nothing taken), else failure. The time-out
// is in ms, INFINITE (-1) waits for ever. The writer thread may enter write or read again.
DWORD swmrg_enter_write(SWMRG* lock, DWORD timeout);
DWORD swmrg_enter_read(SWMRG* lock, DWORD timeout);
// TRUE when access was given back; FALSE when none was held or the lock is null.
BOOL swmrg_leave_write(SWMRG* lock);
BOOL swmrg_leave_read(SWMRG* lock);

class CSWMRG {
public:
    // A failed creation leaves a lock whose enters and leaves fail.
    explicit CSWMRG(const char* name);
    virtual ~CSWMRG();
    CSWMRG(const CSWMRG&) = delete;
    CSWMRG& operator=(const CSWMRG&) = delete;

    DWORD LockWrite(DWORD timeout);
    BOOL UnlockWrite();
    DWORD LockRead(DWORD timeout);
    BOOL UnlockRead();

private:
    SWMRG m_lock{};
};

// Holds write access for its scope, waiting for ever. With a failed lock (or a null pointer) the
// scope runs without the lock; only access that was granted is given back.
class single_writer_guard {
public:
    explicit single_writer_guard(CSWMRG* lock);
    virtual ~single_writer_guard();
    single_writer_guard(const single_writer_guard&) = delete;
    single_writer_guard& operator=(const single_writer_guard&) = delete;

private:
    CSWMRG* m_lock;
    bool m_granted;
};

// Holds read access for its scope, as single_writer_guard does write access.
class multiple_reader_guard {
public:
    explicit multiple_reader_guard(CSWMRG* lock);
    virtual ~multiple_reader_guard();
    multiple_reader_guard(const multiple_reader_guard&) = delete;
    multiple_reader_guard& operator=(const multiple_reader_guard&) = delete;

private:
    CSWMRG* m_lock;
    bool m_granted;
};
