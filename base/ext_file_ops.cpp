#include "base/ext_file_ops.h"

#include "base/dir_scan.h"
#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/path_text.h"
#include "base/text_scan.h"
#include "platform/os/native_path.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The path without its extension.
std::string BaseOf(const char* path) {
    std::string base = platform::os::NativePath(path);
    strip_ext(base.data(), base.c_str());
    base.resize(std::char_traits<char>::length(base.c_str()));
    return base;
}

// Walks the files base.* of a path; the caller reads each file's path with Next.
class BaseNameScan {
public:
    explicit BaseNameScan(const char* path)
        : m_pattern(BaseOf(path) + ".*"), m_scan(dir_open(m_pattern.c_str(), 1)),
          m_buffer(m_pattern.size() + NAME_MAX + 2) {}
    ~BaseNameScan() { dir_close(m_scan); }
    BaseNameScan(const BaseNameScan&) = delete;
    BaseNameScan& operator=(const BaseNameScan&) = delete;

    bool Matched() const { return m_scan != nullptr; }
    // The path of the next matching file, or null at the end.
    const char* Next() {
        if (!dir_next(m_scan))
            return nullptr;
        return dir_path(m_scan, m_buffer.data(), static_cast<int>(m_buffer.size()));
    }

private:
    std::string m_pattern;
    DirScan* m_scan;
    std::vector<char> m_buffer;
};

// f_xcopy (log null, move false) and f_xmove.
int CopyOrMoveAll(const char* source, const char* target, bool move, std::FILE* log) {
    const char* name = move ? "f_xmove()" : "f_xcopy()";
    if (empty(source) || empty(target))
        return -1;
    BaseNameScan scan(source);
    if (!scan.Matched() || f_mkpath(target) != 0)
        return -1;
    const std::string targetBase = BaseOf(target);
    int result = 0;
    while (const char* from = scan.Next()) {
        struct stat before {};
        if (stat(from, &before) != 0) {
            result = -1;
            errplog(8901, "%s stat(\"%s\",...) --> %d", name, from, result);
            break;
        }
        if (before.st_size == 0)
            continue;
        const char* extension = file_ext(from);
        const std::string to = targetBase + (*extension ? "." : "") + extension;
        result = move ? ft_move(from, to.c_str(), log) : f_copy(from, to.c_str());
        if (result != 0) {
            errplog(8902, "%s %s(\"%s\",\"%s\") --> %d", name, move ? "ft_move" : "f_copy", from,
                    to.c_str(), result);
            break;
        }
        struct stat after {};
        if (stat(to.c_str(), &after) != 0) {
            result = -1;
            errplog(8903, "%s stat(\"%s\",...) --> %d", name, to.c_str(), result);
            break;
        }
        if (after.st_size != before.st_size) {
            errplog(8904, "%s \"%s\"(%ld),\"%s\"(%ld)", name, from,
                    static_cast<long>(before.st_size), to.c_str(),
                    static_cast<long>(after.st_size));
            result = -4;
            break;
        }
    }
    return result;
}

} // namespace

int f_xcopy(const char* source, const char* target) {
    return CopyOrMoveAll(source, target, false, nullptr);
}

int f_xmove(const char* source, const char* target, std::FILE* log) {
    return CopyOrMoveAll(source, target, true, log);
}

int f_mvext(const char* source, const char* target) {
    return f_xmove(source, target, nullptr);
}

int f_xdele(const char* path) {
    if (empty(path))
        return -1;
    BaseNameScan scan(path);
    if (!scan.Matched())
        return -1;
    int failures = 0;
    while (const char* file = scan.Next()) {
        const int result = std::remove(file);
        if (result != 0) {
            errplog(8910, "f_xdele() remove(\"%s\") --> %d", file, result);
            ++failures;
        }
    }
    return -failures;
}
