// The watchdog thread of a job server: its loop, the time-out kill and the escalation while a job
// stays over its time.
#include "jobs/watch_dog_thread.h"

#include "base/error_log.h"
#include "base/process_tools.h"
#include "interfaces/session.h"
#include "jobs/watch_dog_alerts.h"
#include "platform/os/debug_output.h"
#include "platform/os/job_clock.h"
#include "script/last_created_process.h"

#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <system_error>

namespace {

constexpr int kErrorCode = 1000;
constexpr int kTraceBit = 0x800;
constexpr int kMinute = 60;
constexpr int kFirstAlert = 90;
constexpr int kAlertRepeat = 2001;
constexpr int kRestartEvery = 91;
constexpr const char* kTraceFile = "JobServer.Log";

} // namespace

CWatchDogThread::CWatchDogThread(ISession* session) : m_user(session) {
    // The thread starts in the body, when the flags and locks that Run uses are already
    // initialised. If the start throws, m_thread stays unjoinable, and Stop then has nothing to
    // join.
    try {
        m_thread = std::thread(&CWatchDogThread::Run, this);
    } catch (const std::system_error&) {
        errplog(kErrorCode, "Error Starting WatchDog-Thread! Running without WatchDog!");
    }
}

CWatchDogThread::~CWatchDogThread() {
    Stop();
}

void CWatchDogThread::Stop() {
    {
        // The flag changes under the lock the waiting thread uses for its check. Without the lock,
        // the notify could fall between that check and the wait and be lost, and Stop would wait
        // out the rest of the tick.
        std::lock_guard lock(m_wakeLock);
        m_end.store(true);
    }
    m_wake.notify_all();
    // After the join the thread is no longer joinable, so a second call, such as the destructor's
    // after an explicit Stop, skips this block. The watchdog thread itself must not call Stop,
    // since a thread cannot join itself.
    if (m_thread.joinable()) {
        m_thread.join();
        Log(1, "Stop Watchdog");
    }
}

void CWatchDogThread::Run() {
    m_running.store(true);
    Log(2, "Watchdog %s", "Started vvvvvvvvvvvvv ");
    for (;;) {
        {
            std::unique_lock lock(m_wakeLock);
            // The wait returns the end flag's value: true leaves the loop, false means a full tick
            // has passed. A spurious wake-up only resumes the wait. The lock is released before
            // Tick, so Stop can set the flag during a slow kill, though its join still waits for
            // that tick to finish.
            if (m_wake.wait_for(lock, platform::os::JobSecondLength(),
                                [this] { return m_end.load(); }))
                break;
        }
        Tick();
    }
    m_running.store(false);
    Log(2, "Watchdog %s", "Stopped ^^^^^^^^^^^^^ ");
}

// The two flags give three states. Not idle: the time-out counts down. Idle but still watching:
// the job was killed and is over its time. Idle and not watching: no job, and the over-time count
// goes back to 0. With a time-out of 2, the first two ticks count to 0 and the third kills.
void CWatchDogThread::Tick() {
    if (!m_idle.load()) {
        const int left = m_timeout.load();
        if (left != 0) {
            m_timeout.store(left - 1);
            return;
        }
        // The kill comes one tick after the count reached 0.
        if (m_user.load() != nullptr)
            OnTimeoutReached();
        return;
    }
    if (!m_watching.load()) {
        m_overTime.store(0);
        return;
    }
    const int overTime = m_overTime.load() + 1;
    m_overTime.store(overTime);
    OutputDebugStringA(base::FormatTextF("Watchdog Idle %d\n", overTime).c_str());
    // The order decides when a second fits several steps, since only one runs per tick. Second 60
    // takes the minute step, 90 the first alert, 91 the restart and 2001 a repeated alert. At
    // 5460, a multiple of both 60 and 91, only the minute step runs.
    if (overTime % kMinute == 0)
        OneMoreMinute();
    else if (overTime == kFirstAlert || overTime % kAlertRepeat == 0)
        SendAlerts(overTime != kFirstAlert);
    else if (overTime % kRestartEvery == 0) {
        if (ISession* user = m_user.load())
            user->RestartClient(true);
    }
}

void CWatchDogThread::OnTimeoutReached() {
    DumpCommands(kErrorCode);
    ISession* user = m_user.load();
    // Read before the kill, so that the reports below can name the process the kill was aimed at.
    std::string name = user->GetEnvString("STARTED_PROCESSNAME");
    if (name.empty())
        name = "unknown";
    const int result = KillLastCreatedProcess();
    if (result == -4) {
        Report("WatchDog-Thread: termination of last created Process (%s) not successfull!!",
               name.c_str());
    } else if (result == -2) {
        Report("WatchDog-Thread: timeout, but no last created Process to kill (hProcess == 0 )!!");
    } else if (result == 0) {
        Report("WatchDog-Thread: last created Process (%s) not running any more (self-terminated "
               "or killed!) !!",
               name.c_str());
    }
}

void CWatchDogThread::OneMoreMinute() {
    Log(kErrorCode, "WatchDog-Thread: one more minute over time and Job still not ready!!!");
    errplog(kErrorCode, "WatchDog-Thread: one more minute over time und Job still not ready!!!");
    ISession* user = m_user.load();
    const std::string name = user ? user->GetEnvString("STARTED_PROCESSNAME") : std::string();
    const int overTime = m_overTime.load();
    // Without a session the name is empty too, so both cases end here and no kill by name is
    // tried.
    if (name.empty()) {
        Report("WatchDog-Thread: $STARTED_PROCESSNAME is empty ! (%d)", overTime);
        return;
    }
    Report("WatchDog-Thread: trying to kill all instances of %s  (%d)", name.c_str(), overTime);
    // Only the processes this process started: a common name such as "sh" must not end the
    // programs of other servers or users.
    killDescendantsByName(name.c_str());
}

void CWatchDogThread::SendAlerts(bool repeated) {
    ISession* user = m_user.load();
    if (user == nullptr)
        return;
    // The lambda captures nothing, so it converts to the plain function pointer the alerts take,
    // and the object travels as owner. Passing the line through "%s" keeps a percent sign in a
    // user name from being read as a format.
    jobs::SendAlerts(
        *user, repeated,
        [](void* owner, const char* line) {
            static_cast<CWatchDogThread*>(owner)->Report("%s", line);
        },
        this);
}

int CWatchDogThread::KillLastCreatedProcess() {
    ISession* user = m_user.load();
    LastCreatedProcess* process = user ? user->GetLastCreatedProcess() : nullptr;
    const int result = process ? process->Kill() : -2;
    // Set whatever the result, even when nothing was killed. The count stays at 0, so without this
    // the next tick would kill again; with Watching left on, the following ticks count over-time
    // instead.
    m_idle.store(true);
    std::string name = user ? user->GetEnvString("STARTED_PROCESSNAME") : std::string();
    Log(1, "Kill LCP \"%s\"-> retval=%d", name.empty() ? "???" : name.c_str(), result);
    return result;
}

void CWatchDogThread::SetIdle(bool idle) {
    m_idle.store(idle);
    m_watching.store(!idle);
}

void CWatchDogThread::SetTimeout(int seconds) {
    // SetIdle does not reload this count. If a job ends with 300 left, the next one goes on from
    // 300 unless the time-out is set again.
    m_timeout.store(seconds);
    Log(1, "Set Timeout=%d", seconds);
}

void CWatchDogThread::SetUser(ISession* session) {
    m_user.store(session);
}

void CWatchDogThread::Log(int level, const char* format, ...) {
    // Saved first, because the calls below may change errno before it is written.
    const int error = errno;
    ISession* user = m_user.load();
    if (user == nullptr || (user->GetTestMask() & kTraceBit) == 0)
        return;
    va_list args;
    va_start(args, format);
    const std::string message = base::FormatText(format, args);
    va_end(args);
    // The time takes exactly 24 characters and the level is padded to five digits, so level 1
    // shows as 00001. The message is appended as finished text and not formatted a second time.
    const std::string line =
        base::FormatTextF("%24.24s :(%5.5d)", base::LogTimeText(std::time(nullptr)).c_str(),
                          level) +
        message +
        base::FormatTextF(", errno=%d; WatchDog: Running=%d Ende=%d Idle=%d, Watching=%d "
                          "Timeout=%d\n",
                          error, m_running.load() ? 1 : 0, m_end.load() ? 1 : 0,
                          m_idle.load() ? 1 : 0, m_watching.load() ? 1 : 0, m_timeout.load());
    base::AppendToFile(kTraceFile, line);
}

void CWatchDogThread::Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = base::FormatText(format, args);
    va_end(args);
    // Log drops the line when there is no session or the trace bit is off; the error log gets it
    // in either case.
    Log(kErrorCode, "%s", message.c_str());
    errplog(kErrorCode, "%s", message.c_str());
}

void CWatchDogThread::AddCommand(const std::string& line) {
    std::lock_guard lock(m_commandsLock);
    m_commands.push_back(line);
}

void CWatchDogThread::ClearCommands() {
    std::lock_guard lock(m_commandsLock);
    m_commands.clear();
}

void CWatchDogThread::DumpCommands(int level) {
    std::vector<std::string> commands;
    {
        // The copy keeps the lock short: the file writes below run without it and do not hold up
        // AddCommand.
        std::lock_guard lock(m_commandsLock);
        commands = m_commands;
    }
    // In list order, numbered from the count minus 1 down to 0.
    int number = static_cast<int>(commands.size());
    for (const std::string& command : commands)
        Log(level, "%d. Command:   %s    ", --number, command.c_str());
}
