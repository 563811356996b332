#include "base/ext_file_ops.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/path_text.h"
#include "base/size_checked_copy.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <string>

namespace {

// The path without its extension.
std::string BaseOf(const char* path) {
    std::string base = platform::os::NativePath(path);
    strip_ext(base.data(), base.c_str());
    base.resize(std::char_traits<char>::length(base.c_str()));
    return base;
}

// f_xcopy (log null, move false) and f_xmove.
int CopyOrMoveAll(const char* source, const char* target, bool move, std::FILE* log) {
    const char* name = move ? "f_xmove()" : "f_xcopy()";
    if (empty(source) || empty(target))
        return -1;
    base::MatchingFiles scan(BaseOf(source) + ".*");
    if (!scan.Matched() || f_mkpath(target) != 0)
        return -1;
    const std::string targetBase = BaseOf(target);
    const base::CheckedCopyLog checks{name,
                                      move ? "ft_move" : "f_copy",
                                      8901,
                                      "%s stat(\"%s\",...) --> %d",
                                      "%s %s(\"%s\",\"%s\") --> %d",
                                      "%s stat(\"%s\",...) --> %d",
                                      "%s \"%s\"(%ld),\"%s\"(%ld)"};
    const auto transfer = [move, log](const char* from, const char* to) {
        return move ? ft_move(from, to, log) : f_copy(from, to);
    };
    int result = 0;
    while (const char* from = scan.Next()) {
        const char* extension = file_ext(from);
        const std::string to = targetBase + (*extension ? "." : "") + extension;
        if ((result = base::SizeCheckedCopy(from, to, transfer, checks)) != 0)
            break;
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
    base::MatchingFiles scan(BaseOf(path) + ".*");
    if (!scan.Matched())
        return -1;
    int failures = 0;
    while (const char* file = scan.Next()) {
        const int result = platform::os::RemoveFile(file);
        if (result != 0) {
            errplog(8910, "f_xdele() remove(\"%s\") --> %d", file, result);
            ++failures;
        }
    }
    return -failures;
}
