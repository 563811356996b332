#pragma once
// The reader thread of a selection: CReadRecThread runs the owner's ThreadReadRecContainer on a
// thread of its own. Start returns once the thread has begun (or the wait limit passed); Stop
// asks the reading loop to end and joins the thread, once however often it is called. Running
// and stop requested are guarded by locks of their own, so any thread may ask them. The reader
// reaches its session only through ReachSession, which the session's end cuts off.

#include "base/thread_failures.h"
#include "platform/com/hresult.h"
#include "platform/os/manual_reset_event.h"

#include <functional>
#include <mutex>
#include <thread>

struct ISession;
class CVantrelSelection;

// The operations a selection asks of its reader.
class CReadRecThdBase {
public:
    virtual ~CReadRecThdBase() = default;
    virtual void SetRunning(bool running) = 0;
    virtual bool IsRunning() = 0;
    virtual void SetOwner(CVantrelSelection* owner) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsStopRequested() = 0;
};

class CReadRecThread : public CReadRecThdBase {
public:
    CReadRecThread() = default;
    // Stops and joins a thread that is still there.
    ~CReadRecThread() override;
    CReadRecThread(const CReadRecThread&) = delete;
    CReadRecThread& operator=(const CReadRecThread&) = delete;

    void SetRunning(bool running) override;
    bool IsRunning() override;
    // The selection whose reading loop the thread runs; not counted, set before Start.
    void SetOwner(CVantrelSelection* owner) override;
    // Sets running, begins the thread and waits for it to begin, at most the read time-out: true
    // whatever the wait gave; false (running cleared) when no thread could be begun. The
    // database failures the thread reports count as the calling thread's.
    bool Start() override;
    // Sets stop requested and joins the thread unless it was joined before (also when it ended
    // by itself). Not from the reader thread itself.
    void Stop() override;
    bool IsStopRequested() override;

    // The session the reader reports to (not counted); set before Start.
    void SetSession(ISession* session);
    // Calls reach with the reader's session, or with null once that session has ended; the
    // session's end waits until the call has returned.
    void ReachSession(const std::function<void(ISession*)>& reach);
    // Cuts every reader off from the session, at the start of the session's end: afterwards no
    // reader reaches it. Any thread.
    static void ForgetSession(const ISession* session);

private:
    // The thread's procedure: the reading loop, which clears running when it ends.
    static void ReadRecThreadProc(CReadRecThread* thread);
    // Signals the start, runs the owner's reading loop (an exception gives E_FAIL) and forgets
    // the owner.
    HRESULT Run();

    CVantrelSelection* m_owner = nullptr;
    std::mutex m_runningLock;
    std::mutex m_stopLock;
    bool m_running = false;
    // Guards the join, so that two Stops join once.
    std::mutex m_joinLock;
    std::thread m_thread;
    bool m_stopRequested = false;
    // Set by the thread when it begins. It lives as long as the object, so that a thread that
    // begins after Start gave up waiting still finds it.
    platform::os::ManualResetEvent m_startEvent;
    // Guards the session, which ForgetSession clears.
    std::mutex m_sessionLock;
    ISession* m_session = nullptr;
    // The failure counter of the thread that began the reader, taken by the reader thread.
    base::FailureCounter m_failures;
};
