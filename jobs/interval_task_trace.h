#pragma once
// The interval-task trace: a scope that, when opened with the trace on, appends a "Start" line
// to "SyncLog.txt" in the current directory and, when it ends, an "Ende" line with the
// milliseconds in between (on the process clock). Each line is appended as every log is
// (base::AppendToFile); a line that cannot be written is skipped. Used on the client's thread
// only.

#include <cstdint>
#include <string>

class CIntervalTaskTraceScope {
public:
    // Writes nothing, now or at the end, when on is false.
    CIntervalTaskTraceScope(bool on, std::string description);
    ~CIntervalTaskTraceScope();
    CIntervalTaskTraceScope(const CIntervalTaskTraceScope&) = delete;
    CIntervalTaskTraceScope& operator=(const CIntervalTaskTraceScope&) = delete;

private:
    bool m_on;
    std::string m_description;
    std::int64_t m_start = 0;
};
