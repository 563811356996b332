#pragma once
// CWatchDogThread: the watchdog of a job server. Its own thread ticks once a job-clock second
// (platform/os/job_clock.h): while a job is timed it counts the time-out down and kills the last
// process the session started when it runs out; while the job then does not come back it
// escalates, every minute killing the session's started processes of that name, sending alerts
// at 90 seconds and every 2001 seconds, and asking the client to restart every 91 seconds.
// The flags are atomic; the command list has its own lock. Stop (also by the destructor) wakes
// the thread and joins it, so no object is freed under a running thread.

#include "jobs/watch_dog.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CWatchDogThread : public CWatchDog {
public:
    // Starts the thread; when it cannot be started the object works on without it (logged).
    explicit CWatchDogThread(ISession* session);
    ~CWatchDogThread() override;
    CWatchDogThread(const CWatchDogThread&) = delete;
    CWatchDogThread& operator=(const CWatchDogThread&) = delete;

    // Sets Idle and clears Watching (or the reverse).
    void SetIdle(bool idle) override;
    bool IsIdle() const override { return m_idle.load(); }
    // Whether a job is timed or has run over its time and not come back yet.
    bool IsWatching() const { return m_watching.load(); }
    void SetTimeout(int seconds) override;
    void SetUser(ISession* session) override;
    void Log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    void AddCommand(const std::string& line) override;
    void ClearCommands() override;
    void DumpCommands(int level) override;
    // Kills the session's last created process and sets Idle (Watching stays): the process
    // kill's result (0 killed or ended, -2 none recorded, -3 waiting failed, -4 the kill failed;
    // -2 without a session).
    int KillLastCreatedProcess();
    // Ends the thread: wakes it and waits until it has left its loop. Any later call is a no-op.
    void Stop();
    // One tick of the thread's loop; the thread calls it once a job-clock second.
    void Tick();
    // The seconds the job has been over its time (0 while not over time).
    int OverTimeSeconds() const { return m_overTime.load(); }
    // Whether the thread runs its loop.
    bool IsRunning() const { return m_running.load(); }

private:
    void Run();
    void OnTimeoutReached();
    void OneMoreMinute();
    void SendAlerts(bool repeated);
    // A line for the trace file and the error log (code 1000) alike.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::mutex m_commandsLock; // guards m_commands only
    std::vector<std::string> m_commands;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_end{false};
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_watching{false};
    std::atomic<int> m_timeout{1200};
    std::atomic<ISession*> m_user;
    std::atomic<int> m_overTime{0};
    std::mutex m_wakeLock; // with m_wake: Stop wakes the thread's wait at once
    std::condition_variable m_wake;
    std::thread m_thread;
};
