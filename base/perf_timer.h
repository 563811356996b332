#pragma once
// Performance timers: CPerfTimer measures one interval in milliseconds of the tick count;
// CPerfMinMaxTimer is restarted for every run and keeps count, sum (64-bit), minimum and maximum.
// A timer belongs to the thread that uses it; no locks.

#include "platform/com/win_types.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

class CPerfTimer {
public:
    // Not started; a null name is "".
    CPerfTimer(DWORD id, const char* name);
    virtual ~CPerfTimer();
    CPerfTimer(const CPerfTimer&) = delete;
    CPerfTimer& operator=(const CPerfTimer&) = delete;

    // Notes the start; the elapsed value of an earlier run stays until the next stop.
    virtual void Start();
    // Notes the stop and returns the elapsed milliseconds since the start.
    virtual DWORD Stop();
    // One line: the start time, the elapsed milliseconds ("running" before a stop) and the name.
    virtual void Report(std::FILE* stream) const;

    void SetName(const char* name);
    DWORD GetId() const { return m_id; }

protected:
    // The elapsed value of a timer that runs or never stopped.
    static constexpr DWORD kRunning = 0xFFFFFFFFu;

    DWORD m_id;
    std::string m_name;
    std::time_t m_startTime = 0;
    std::time_t m_stopTime = 0;
    double m_elapsedSeconds = 0;
    DWORD m_startTicks = 0;
    DWORD m_stopTicks = 0;
    DWORD m_elapsed = kRunning;
};

class CPerfMinMaxTimer : public CPerfTimer {
public:
    CPerfMinMaxTimer(DWORD id, const char* name);

    // Stops the run and adds it to count, sum, minimum and maximum.
    DWORD Stop() override;
    // One line: the creation time, count, minimum, maximum, the average of all runs (av1) and
    // of all runs but the shortest and the longest (av2, 0 below three runs), and the name.
    void Report(std::FILE* stream) const override;

private:
    std::time_t m_created;
    DWORD m_count = 0;
    std::uint64_t m_sum = 0;
    DWORD m_minimum = 0xFFFFFFFFu;
    DWORD m_maximum = 0;
};
