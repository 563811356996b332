#include "jobs/interval_task_trace.h"

#include "base/error_log.h"
#include "platform/os/process_clock.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace {

// The day of month and the local time: "dd hh:mm:ss".
std::string DayAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%d %H:%M:%S", &local);
    return text;
}

// A line that cannot be written is lost (base::AppendToFile says so once on standard error).
void AppendLine(const std::string& line) {
    base::AppendToFile("SyncLog.txt", line);
}

} // namespace

CIntervalTaskTraceScope::CIntervalTaskTraceScope(bool on, std::string description)
    : m_on(on), m_description(std::move(description)) {
    if (!m_on)
        return;
    m_start = platform::os::ProcessMilliseconds();
    char head[48];
    std::snprintf(head, sizeof head, "Start(%11.11s,            ) -> ", DayAndTime().c_str());
    AppendLine(head + m_description + "\n");
}

CIntervalTaskTraceScope::~CIntervalTaskTraceScope() {
    if (!m_on)
        return;
    const auto elapsed = static_cast<int>(platform::os::ProcessMilliseconds() - m_start);
    char head[48];
    std::snprintf(head, sizeof head, "Ende (%11.11s, dt=%08d) <- ", DayAndTime().c_str(), elapsed);
    AppendLine(head + m_description + "\n");
}
