#include "base/performance_manager.h"

#include "base/error_log.h"
#include "base/memory_stream.h"

#include <cstdio>
#include <optional>
#include <string_view>

CPerformanceManager::CPerformanceManager() = default;

CPerformanceManager::~CPerformanceManager() {
    if (!m_timers.empty())
        WriteLog("VTLPerf.log");
}

DWORD CPerformanceManager::SetMask(DWORD mask) {
    const DWORD previous = m_mask;
    m_mask = mask;
    return previous;
}

DWORD CPerformanceManager::NextId() {
    return ++m_lastId;
}

CPerfTimer* CPerformanceManager::NewTimer(DWORD mask, const char* name) {
    if ((mask & m_mask) == 0)
        return nullptr;
    const DWORD id = NextId();
    auto& timer = m_timers[id];
    timer = std::make_unique<CPerfTimer>(id, name);
    return timer.get();
}

CPerfMinMaxTimer* CPerformanceManager::StartMinMaxTimer(DWORD mask, const char* name) {
    if ((mask & m_mask) == 0)
        return nullptr;
    const std::string key = name ? name : "";
    CPerfMinMaxTimer* timer = nullptr;
    if (const auto known = m_names.find(key); known != m_names.end()) {
        if (const auto held = m_timers.find(known->second); held != m_timers.end())
            timer = static_cast<CPerfMinMaxTimer*>(held->second.get());
    }
    if (!timer) {
        const DWORD id = NextId();
        m_names[key] = id;
        auto made = std::make_unique<CPerfMinMaxTimer>(id, name);
        timer = made.get();
        m_timers[id] = std::move(made);
    }
    timer->Start();
    return timer;
}

int CPerformanceManager::WriteLog(const char* path) {
    if (!path)
        return -1;
    MemoryStream text;
    if (!text.get())
        return -1;
    std::string headline;
    std::string version;
    std::string executable;
    std::fprintf(text.get(), "\n---------- %s%s%s\n", product_info(headline, 0).c_str(),
                 product_info(version, 2).c_str(), product_info(executable, 10).c_str());
    for (const auto& [id, timer] : m_timers)
        timer->Report(text.get());
    // Appended whole, as every log is: a pipe or folder in its place is refused at once.
    const std::optional<std::string_view> report = text.Text();
    if (!report || base::AppendToFile(path, std::string(*report)) != 0)
        return -1;
    const int written = static_cast<int>(m_timers.size());
    m_timers.clear();
    return written;
}
