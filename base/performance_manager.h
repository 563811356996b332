#pragma once
// CPerformanceManager: a session's performance timers, handed out only for the categories its
// mask enables (with the mask at 0 every request is one bit test and gives null), and their log
// "VTLPerf.log". The manager owns the timers; a caller must not keep one past the next WriteLog
// or the manager's end. One session's thread at a time; no locks.

#include "base/perf_timer.h"

#include <map>
#include <memory>
#include <string>

class CPerformanceManager {
public:
    CPerformanceManager();
    // Writes "VTLPerf.log" when it holds timers.
    virtual ~CPerformanceManager();
    CPerformanceManager(const CPerformanceManager&) = delete;
    CPerformanceManager& operator=(const CPerformanceManager&) = delete;

    // Sets the enabled categories; returns the previous mask.
    DWORD SetMask(DWORD mask);
    DWORD NextId();
    // A new timer, not started, when the category shares a bit with the mask; else null.
    CPerfTimer* NewTimer(DWORD mask, const char* name);
    // When the category is enabled, the min/max timer of that name (made on first use, and made
    // anew after a log write deleted it), started; else null.
    CPerfMinMaxTimer* StartMinMaxTimer(DWORD mask, const char* name);
    // Appends a header line and the report of every timer in id order to the file, then deletes
    // the timers, appended whole as every log is (base::AppendToFile): their number, or -1
    // (timers kept) when the file cannot be written.
    int WriteLog(const char* path);

private:
    std::map<std::string, DWORD> m_names; // min/max timers: name to id
    std::map<DWORD, std::unique_ptr<CPerfTimer>> m_timers;
    DWORD m_mask = 0;
    DWORD m_lastId = 0;
};
