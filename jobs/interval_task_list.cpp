/*
 * Owns the session's tasks and carries out one scheduling pass at a time. Run first works through
 * the due priority tasks, or drops them all when there are too many, and turns to the normal queue
 * only if no priority task ran. Both paths end in RunTask, which takes a run-once task out of its
 * queue before executing it. Because a task may change the queues or delete itself, no iterator or
 * task pointer is used after an Execute, and tasks leave a queue before their destructors run.
 */
#include "jobs/interval_task_list.h"

#include "interfaces/session.h"
#include "jobs/interval_task_trace.h"
#include "platform/os/process_clock.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

bool Contains(const std::vector<std::unique_ptr<CIntervalTask>>& queue, const std::string& name) {
    return std::any_of(queue.begin(), queue.end(),
                       [&](const auto& task) { return task->GetName() == name; });
}

// Takes the tasks of that name out of the queue; the caller's copy deletes them.
std::vector<std::unique_ptr<CIntervalTask>>
TakeNamed(std::vector<std::unique_ptr<CIntervalTask>>& queue, const std::string& name) {
    std::vector<std::unique_ptr<CIntervalTask>> taken;
    // Kept tasks are moved forward over the gaps, in their old order: removing A from A, B, A, C
    // leaves B, C and returns both A tasks. Before the first match a task is moved onto itself,
    // which a unique_ptr survives unchanged.
    auto kept = queue.begin();
    for (auto& task : queue) {
        if (task->GetName() == name)
            taken.push_back(std::move(task));
        else
            *kept++ = std::move(task);
    }
    queue.erase(kept, queue.end());
    return taken;
}

} // namespace

CIntervalTaskList::CIntervalTaskList() = default;

CIntervalTaskList::~CIntervalTaskList() {
    DeleteAllTasks();
}

void CIntervalTaskList::AddTask(std::unique_ptr<CIntervalTask> task, bool priority) {
    if (!task)
        return;
    (priority ? m_priorityTasks : m_normalTasks).push_back(std::move(task));
}

void CIntervalTaskList::RemoveTask(const std::string& name) {
    // The queues are consistent before any task's destructor runs.
    TakeNamed(m_priorityTasks, name).clear();
    TakeNamed(m_normalTasks, name).clear();
}

void CIntervalTaskList::RemoveTasksNamedAs(const CIntervalTask& task) {
    // A copy: the task itself may be one of those deleted.
    const std::string name = task.GetName();
    RemoveTask(name);
}

std::vector<const CIntervalTask*> CIntervalTaskList::GetTasks(bool priority) const {
    std::vector<const CIntervalTask*> tasks;
    for (const auto& task : priority ? m_priorityTasks : m_normalTasks)
        tasks.push_back(task.get());
    return tasks;
}

bool CIntervalTaskList::TaskExists(const std::string& name) const {
    return Contains(m_priorityTasks, name) || Contains(m_normalTasks, name);
}

void CIntervalTaskList::DeleteAllTasks() {
    // Both queues are emptied before the first task is destroyed, so a destructor that looks into
    // the list finds no half-deleted tasks.
    Queue normal = std::move(m_normalTasks);
    Queue priority = std::move(m_priorityTasks);
    m_normalTasks.clear();
    m_priorityTasks.clear();
    normal.clear();
    priority.clear();
}

int CIntervalTaskList::Run(ISession* session) {
    // One start time serves the whole pass, so a task that becomes due while others run waits for
    // a later pass.
    const std::int64_t start = platform::os::ProcessMilliseconds();
    int result = kNoTaskRan;
    bool ran = false;
    const std::size_t waiting = m_priorityTasks.size();
    // A negative maximum counts as 0, since the cast would otherwise turn it into a huge number.
    // With the maximum at 500, a queue of 500 is worked through and one of 501 is dropped.
    if (waiting > static_cast<std::size_t>(std::max(m_maxNotificationsCount, 0)))
        DropPriorityTasks(session);
    else if (waiting > 0)
        result = RunPriorityTasks(session, start, ran);
    // Dropping the priority queue leaves ran false, so a normal task may still run in the same
    // pass.
    if (!ran && !m_normalTasks.empty())
        result = RunNormalTask(session, start);
    return result;
}

void CIntervalTaskList::DropPriorityTasks(ISession* session) {
    Queue dropped = std::move(m_priorityTasks);
    m_priorityTasks.clear();
    for (auto& task : dropped) {
        task->IsEnabled();
        task.reset();
    }
    // One refresh of everything stands for the dropped notifications.
    if (session != nullptr)
        session->UINotifyAction(kNotifyRefresh, CComBSTR(std::string_view()), 0);
}

int CIntervalTaskList::RunPriorityTasks(ISession* session, std::int64_t start, bool& ran) {
    int result = kNoTaskRan;
    std::size_t n = m_priorityTasks.size();
    std::size_t position = 0;
    CIntervalTaskTraceScope pass(m_trace, "--- PrioTasks ---");
    for (std::size_t i = 0; i < m_priorityTasks.size();) {
        ++position;
        // A priority task due exactly at the start time runs, whereas RunNormalTask requires a due
        // value before it.
        if (m_priorityTasks[i]->GetDue() > start) {
            ++i;
            continue;
        }
        ran = true;
        result = RunTask(session, m_priorityTasks, i, true);
        // The budget is checked after a task, not before, so at least one due task runs and a long
        // one can exceed the budget.
        if (platform::os::ProcessMilliseconds() - start >= m_prioTaskExecTime)
            break;
        n = m_priorityTasks.size();
        if (n == 0)
            break;
        // The task may have changed the queue: the walk starts again from its beginning.
        position = 0;
        i = 0;
    }
    // A non-zero result of the last task is passed on unchanged. Otherwise position is compared
    // with the queue length before that task: stopping after the first of three gives 1 < 3, tasks
    // left; a completed walk gives equal numbers, done.
    if (ran && result == 0)
        result = position < n ? kPriorityTasksLeft : kPriorityTasksDone;
    return result;
}

int CIntervalTaskList::RunNormalTask(ISession* session, std::int64_t start) {
    // The size is taken before the task runs, because the queue may have changed when it is needed
    // for the result.
    const std::size_t n = m_normalTasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (m_normalTasks[i]->GetDue() >= start)
            continue;
        const int result = RunTask(session, m_normalTasks, i, false);
        if (result != 0)
            return result;
        // Tells whether tasks stood behind this one in the queue, not whether they are due.
        return i + 1 < n ? kNormalTaskRan : kLastNormalTaskRan;
    }
    return kNoTaskRan;
}

int CIntervalTaskList::RunTask(ISession* session, Queue& queue, std::size_t position,
                               bool checkEnabled) {
    CIntervalTask* task = queue[position].get();
    std::unique_ptr<CIntervalTask> owned;
    if (task->IsRunOnce()) {
        // Ownership moves to this function, so the task is deleted on return and also when Execute
        // throws. Other tasks stay in the queue for their next run.
        owned = std::move(queue[position]);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(position));
    }
    CIntervalTaskTraceScope scope(m_trace, m_trace ? task->Describe() : std::string());
    if (checkEnabled)
        task->IsEnabled();
    return task->Execute(session);
}
