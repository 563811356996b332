#pragma once
// CIntervalTaskList: the session's cooperative scheduler. It owns its tasks in two queues: the
// priority queue (change notifications, worked through under a time budget up to a maximum
// length) and the normal queue (at most one task per run). Nothing drives it but Run, which the
// session's DbDatasync calls; Run, AddTask and the removals run on the client's thread only, so
// the queues have no lock. A task's Execute may add, remove or delete tasks, its own included.

#include "jobs/interval_task.h"
#include "platform/com/hresult.h"
#include "platform/com/win_types.h"

#include <memory>
#include <string>
#include <vector>

class CIntervalTaskList {
public:
    // Results of Run; any other value is the non-zero result of the last task that ran.
    static constexpr HRESULT kNoTaskRan = 0x50000100;
    static constexpr HRESULT kPriorityTasksDone = 0x50000101;
    static constexpr HRESULT kPriorityTasksLeft = 0x50000102;
    static constexpr HRESULT kLastNormalTaskRan = 0x50000103;
    static constexpr HRESULT kNormalTaskRan = 0x50000104;
    // The action of the client notification that drops an overlong priority queue: refresh.
    static constexpr LONG kNotifyRefresh = 10;

    CIntervalTaskList();
    // Deletes every task of both queues.
    virtual ~CIntervalTaskList();
    CIntervalTaskList(const CIntervalTaskList&) = delete;
    CIntervalTaskList& operator=(const CIntervalTaskList&) = delete;

    // Appends the task (null: nothing) to the priority or the normal queue; the list owns it.
    void AddTask(std::unique_ptr<CIntervalTask> task, bool priority);
    // Deletes every task of that name (case counts), of the priority queue first.
    void RemoveTask(const std::string& name);
    // RemoveTask with the task's name.
    void RemoveTasksNamedAs(const CIntervalTask& task);
    // Whether a task of that name (case counts) is in either queue.
    bool TaskExists(const std::string& name) const;
    // Deletes every task of the normal queue, then of the priority queue.
    void DeleteAllTasks();
    // One pass of the scheduler with the session (null: no client to notify): the due priority
    // tasks within the time budget, else at most one due normal task. A priority queue longer than
    // the maximum is dropped unrun and the client told once to refresh. An exception of a task
    // leaves at once; a run-once task has left its queue before it ran and is deleted.
    virtual int Run(ISession* session);

    // The milliseconds a run may spend on the priority queue (1000 at first).
    void SetPrioTaskExecTime(int milliseconds) { m_prioTaskExecTime = milliseconds; }
    int GetPrioTaskExecTime() const { return m_prioTaskExecTime; }
    // The longest priority queue that is still worked through (500 at first).
    void SetMaxNotificationsCount(int count) { m_maxNotificationsCount = count; }
    int GetMaxNotificationsCount() const { return m_maxNotificationsCount; }
    // Whether runs write their trace lines to "SyncLog.txt" (off at first).
    void SetTrace(bool on) { m_trace = on; }
    bool IsLogging() const { return m_trace; }

    // The number of tasks in the priority and the normal queue.
    int GetPriorityTaskCount() const { return static_cast<int>(m_priorityTasks.size()); }
    int GetNormalTaskCount() const { return static_cast<int>(m_normalTasks.size()); }
    // The tasks of the priority or the normal queue in queue order; the list keeps owning them.
    std::vector<const CIntervalTask*> GetTasks(bool priority) const;

private:
    using Queue = std::vector<std::unique_ptr<CIntervalTask>>;
    // Drops the overlong priority queue and tells the client to refresh.
    void DropPriorityTasks(ISession* session);
    // The priority pass: result, and ran set when a task ran.
    int RunPriorityTasks(ISession* session, std::int64_t start, bool& ran);
    // The normal pass: at most one due task.
    int RunNormalTask(ISession* session, std::int64_t start);
    // Runs the task at the position of the queue (taking it out first when it runs once);
    // neither the task nor the queue is touched after its Execute.
    int RunTask(ISession* session, Queue& queue, std::size_t position, bool checkEnabled);

    Queue m_normalTasks;
    Queue m_priorityTasks;
    int m_prioTaskExecTime = 1000;
    int m_maxNotificationsCount = 500;
    bool m_trace = false;
};
