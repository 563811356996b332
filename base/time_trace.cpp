#include "base/time_trace.h"

#include "base/error_log.h"
#include "platform/os/tick_count.h"

namespace {

// Tick counts are printed as the 32-bit signed long of the original platform.
long AsLong(DWORD ticks) {
    return static_cast<LONG>(ticks);
}

} // namespace

TimeTrace::TimeTrace(int code, const char* name, const char* text, DWORD bit, DWORD mask)
    : m_name(name ? name : ""), m_text(text ? text : ""), m_enabled((bit & mask) != 0),
      m_code(code) {
    if (!m_enabled)
        return;
    m_start = GetTickCount();
    errplog(m_code, "%s :Start(%li) -> %s", m_name.c_str(), AsLong(m_start), m_text.c_str());
}

TimeTrace::~TimeTrace() {
    if (m_enabled)
        LogSinceStart("End  ");
}

void TimeTrace::SetText(const char* text) {
    if (m_enabled && text)
        m_text = text;
}

void TimeTrace::Mark(const char* text) {
    if (!m_enabled)
        return;
    SetText(text);
    LogSinceStart("---  ");
}

void TimeTrace::LogSinceStart(const char* label) const {
    const DWORD elapsed = GetTickCount() - m_start;
    errplog(m_code, "%s :%s(%li)%li -> %s", m_name.c_str(), label, AsLong(m_start), AsLong(elapsed),
            m_text.c_str());
}
