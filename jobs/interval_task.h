#pragma once
// CIntervalTask: the base of the tasks that a session's interval-task list runs during the
// client's data-sync calls. A task has a name (tasks are found and removed by it), an interval in
// milliseconds and the process-clock value at which it is next due; a task of interval 0 or less
// runs once. The list that holds a task owns it; used on the client's thread only.

#include <cstdint>
#include <string>

struct ISession;

class CIntervalTask {
public:
    // An interval of 0 or less makes the task run once, due at once (now); otherwise runOnce is
    // kept and the task is due interval milliseconds from now.
    CIntervalTask(std::string name, bool runOnce, int interval);
    virtual ~CIntervalTask();
    CIntervalTask(const CIntervalTask&) = delete;
    CIntervalTask& operator=(const CIntervalTask&) = delete;

    virtual const std::string& GetName() const;
    // The task's work: 0 for success, any other value is handed on as the run's result. The
    // base reschedules the task and answers 0.
    virtual int Execute(ISession* session);
    // The enable test, which the list calls before a priority task runs and on each task it
    // drops; the list does not use the answer. The base answers true.
    virtual bool IsEnabled();
    // "<name> \t(Interval <interval as %08ld>)": the text of the task's trace lines.
    virtual std::string Describe() const;
    // Unless the task runs once: due = now + interval. The due value.
    virtual std::int64_t Reschedule();

    int GetInterval() const { return m_interval; }
    // The process-clock value (platform/os/process_clock.h) at or after which the task is due.
    std::int64_t GetDue() const { return m_due; }
    bool IsRunOnce() const { return m_runOnce; }

protected:
    // For a task that steers its own pace: the interval of the following reschedules, and the
    // due value.
    void SetInterval(int interval) { m_interval = interval; }
    void SetDue(std::int64_t due) { m_due = due; }

private:
    std::string m_name;
    int m_interval;
    std::int64_t m_due;
    bool m_runOnce;
};
