#include "base/size_checked_copy.h"

#include "base/error_log.h"
#include "platform/os/disk_files.h"

#include <climits>
#include <sys/stat.h>

namespace base {

MatchingFiles::MatchingFiles(const std::string& pattern)
    : m_scan(dir_open(pattern.c_str(), 1)), m_buffer(pattern.size() + NAME_MAX + 2) {}

MatchingFiles::~MatchingFiles() {
    dir_close(m_scan);
}

const char* MatchingFiles::Next() {
    if (!dir_next(m_scan))
        return nullptr;
    return dir_path(m_scan, m_buffer.data(), static_cast<int>(m_buffer.size()));
}

const char* MatchingFiles::Name() {
    return dir_name(m_scan, nullptr, 0);
}

int SizeCheckedCopy(const char* source, const std::string& target,
                    const std::function<int(const char*, const char*)>& transfer,
                    const CheckedCopyLog& log) {
    struct stat before {};
    if (platform::os::FileStat(source, before) != 0) {
        errplog(log.firstCode, log.sourceStat, log.name, source, -1);
        return -1;
    }
    if (before.st_size == 0)
        return 0;
    if (const int result = transfer(source, target.c_str())) {
        errplog(log.firstCode + 1, log.copy, log.name, log.copyName, source, target.c_str(),
                result);
        return result;
    }
    struct stat after {};
    if (platform::os::FileStat(target.c_str(), after) != 0) {
        errplog(log.firstCode + 2, log.targetStat, log.name, target.c_str(), -1);
        return -1;
    }
    if (after.st_size != before.st_size) {
        errplog(log.firstCode + 3, log.size, log.name, source, static_cast<long>(before.st_size),
                target.c_str(), static_cast<long>(after.st_size));
        return -4;
    }
    return 0;
}

} // namespace base
