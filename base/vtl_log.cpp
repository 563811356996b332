#include "base/vtl_log.h"

#include "base/error_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

CVTLLog::CVTLLog(const char* file_name) : m_fileName(file_name ? file_name : "") {}

CVTLLog::~CVTLLog() = default;

int CVTLLog::Log(const char* format, ...) {
    if (m_fileName.empty())
        return -1;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix,
                  "%24.24s : ", base::LogTimeText(std::time(nullptr)).c_str());
    std::string line = prefix;
    va_list args;
    va_start(args, format);
    line += base::FormatText(format, args);
    va_end(args);
    line += '\n';
    return base::AppendToFile(m_fileName.c_str(), line);
}
