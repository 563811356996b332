#include "dataobjects/read_rec_thread.h"

#include "dataobjects/read_rec_settings.h"
#include "dataobjects/vantrel_selection.h"

#include <set>
#include <system_error>

namespace {

// The readers that have a session, so that the session's end finds them. Taken before a
// reader's session lock, never inside it.
std::mutex g_readersLock;
std::set<CReadRecThread*> g_readers;

} // namespace

CReadRecThread::~CReadRecThread() {
    Stop();
    const std::lock_guard lock(g_readersLock);
    g_readers.erase(this);
}

void CReadRecThread::SetSession(ISession* session) {
    const std::lock_guard lock(g_readersLock);
    {
        const std::lock_guard own(m_sessionLock);
        m_session = session;
    }
    g_readers.insert(this);
}

void CReadRecThread::ReachSession(const std::function<void(ISession*)>& reach) {
    const std::lock_guard lock(m_sessionLock);
    reach(m_session);
}

void CReadRecThread::ForgetSession(const ISession* session) {
    const std::lock_guard lock(g_readersLock);
    for (CReadRecThread* reader : g_readers) {
        const std::lock_guard own(reader->m_sessionLock);
        if (reader->m_session == session)
            reader->m_session = nullptr;
    }
}

void CReadRecThread::SetRunning(bool running) {
    const std::lock_guard lock(m_runningLock);
    m_running = running;
}

bool CReadRecThread::IsRunning() {
    const std::lock_guard lock(m_runningLock);
    return m_running;
}

void CReadRecThread::SetOwner(CVantrelSelection* owner) {
    m_owner = owner;
}

bool CReadRecThread::Start() {
    m_startEvent.Reset();
    // Running from here on, so that a wait made before the thread got going waits for it.
    SetRunning(true);
    // Written before the thread begins, read only by it.
    m_failures = base::ThreadFailureCounter();
    try {
        m_thread = std::thread(&CReadRecThread::ReadRecThreadProc, this);
    } catch (const std::system_error&) {
        SetRunning(false);
        return false;
    }
    m_startEvent.Wait(dataobjects::SelectionReadTimeout());
    return true;
}

void CReadRecThread::Stop() {
    {
        const std::lock_guard lock(m_stopLock);
        m_stopRequested = true;
    }
    const std::lock_guard lock(m_joinLock);
    if (m_thread.joinable())
        m_thread.join();
}

bool CReadRecThread::IsStopRequested() {
    const std::lock_guard lock(m_stopLock);
    return m_stopRequested;
}

void CReadRecThread::ReadRecThreadProc(CReadRecThread* thread) {
    thread->Run();
}

HRESULT CReadRecThread::Run() {
    // What the reader fails on is a failure of the read its starter asked for.
    base::AdoptFailureCounter(m_failures);
    m_startEvent.Set();
    HRESULT hr = E_FAIL;
    try {
        hr = m_owner->ThreadReadRecContainer();
    } catch (...) {
        hr = E_FAIL;
    }
    m_owner = nullptr;
    return hr;
}
