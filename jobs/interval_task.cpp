/*
 * Keeps a task's due time on the process clock: the constructor sets the first one, and Reschedule
 * moves it on from the current time, not from the old due value.
 */
#include "jobs/interval_task.h"

#include "platform/os/process_clock.h"

#include <cstdio>
#include <utility>

CIntervalTask::CIntervalTask(std::string name, bool runOnce, int interval)
    : m_name(std::move(name)), m_interval(interval), m_due(platform::os::ProcessMilliseconds()),
      m_runOnce(runOnce || interval <= 0) {
    // At clock 5000, interval 200 gives due 5200; interval 0 or -5 leaves 5000 and makes the task
    // run once.
    if (interval > 0)
        m_due += interval;
}

CIntervalTask::~CIntervalTask() = default;

const std::string& CIntervalTask::GetName() const {
    return m_name;
}

int CIntervalTask::Execute(ISession*) {
    Reschedule();
    return 0;
}

bool CIntervalTask::IsEnabled() {
    return true;
}

std::string CIntervalTask::Describe() const {
    char interval[32];
    std::snprintf(interval, sizeof interval, "%08ld", static_cast<long>(m_interval));
    return m_name + " \t(Interval " + interval + ")";
}

std::int64_t CIntervalTask::Reschedule() {
    if (!m_runOnce)
        m_due = platform::os::ProcessMilliseconds() + m_interval;
    return m_due;
}
