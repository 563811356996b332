#pragma once
// A scoped timing trace: when its trace bit is on in the mask, it writes a start line when made,
// intermediate lines on request and an end line when destroyed, with the milliseconds since the
// start, into the error log under its code. One object belongs to one thread.

#include "platform/com/win_types.h"

#include <string>

class TimeTrace {
public:
    // Enabled when bit & mask is not 0; then takes the start tick count and logs the start line.
    TimeTrace(int code, const char* name, const char* text, DWORD bit, DWORD mask);
    // Logs the end line when enabled.
    ~TimeTrace();
    TimeTrace(const TimeTrace&) = delete;
    TimeTrace& operator=(const TimeTrace&) = delete;

    // Replaces the text when enabled and text is not null.
    void SetText(const char* text);
    // When enabled: replaces the text and logs an intermediate line.
    void Mark(const char* text);

private:
    // Logs an intermediate ("---  ") or end ("End  ") line.
    void LogSinceStart(const char* label) const;

    std::string m_name;
    std::string m_text;
    DWORD m_start = 0;
    bool m_enabled;
    int m_code;
};
