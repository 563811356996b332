#include "base/perf_timer.h"

#include "base/error_log.h"
#include "platform/os/tick_count.h"

CPerfTimer::CPerfTimer(DWORD id, const char* name) : m_id(id), m_name(name ? name : "") {}

CPerfTimer::~CPerfTimer() = default;

void CPerfTimer::Start() {
    m_startTicks = GetTickCount();
    m_startTime = std::time(nullptr);
}

DWORD CPerfTimer::Stop() {
    m_stopTicks = GetTickCount();
    m_stopTime = std::time(nullptr);
    m_elapsedSeconds = std::difftime(m_stopTime, m_startTime);
    // Unsigned difference: right across a wrap of the tick count too.
    m_elapsed = m_stopTicks - m_startTicks;
    return m_elapsed;
}

void CPerfTimer::Report(std::FILE* stream) const {
    std::fprintf(stream, "%s: ", base::LogTimeText(m_startTime).c_str());
    if (m_elapsed == kRunning)
        std::fputs("running    ", stream);
    else
        std::fprintf(stream, "%7ld ms ", static_cast<long>(m_elapsed));
    std::fprintf(stream, "%s\n", m_name.c_str());
}

void CPerfTimer::SetName(const char* name) {
    m_name = name ? name : "";
}

CPerfMinMaxTimer::CPerfMinMaxTimer(DWORD id, const char* name)
    : CPerfTimer(id, name), m_created(std::time(nullptr)) {}

DWORD CPerfMinMaxTimer::Stop() {
    const DWORD elapsed = CPerfTimer::Stop();
    ++m_count;
    m_sum += elapsed;
    if (elapsed < m_minimum)
        m_minimum = elapsed;
    if (elapsed > m_maximum)
        m_maximum = elapsed;
    return elapsed;
}

void CPerfMinMaxTimer::Report(std::FILE* stream) const {
    std::uint64_t minimum = 0;
    std::uint64_t maximum = 0;
    std::uint64_t average = 0;
    std::uint64_t inner = 0;
    if (m_count > 0) {
        minimum = m_minimum;
        maximum = m_maximum;
        average = m_sum / m_count;
        if (m_count >= 3)
            inner = (m_sum - minimum - maximum) / (m_count - 2);
    }
    std::fprintf(stream, "%s: count:%5ld; min:%5ld ms; max:%5ld ms; av1:%5ld ms; av2:%5ld ms; %s\n",
                 base::LogTimeText(m_created).c_str(), static_cast<long>(m_count),
                 static_cast<long>(minimum), static_cast<long>(maximum), static_cast<long>(average),
                 static_cast<long>(inner), m_name.c_str());
}
