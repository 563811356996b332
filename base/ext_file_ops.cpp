#include "base/ext_file_ops.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/path_text.h"
#include "base/size_checked_copy.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <string>
#include <vector>

namespace {

// The path without its extension.
std::string BaseOf(const char* path) {
    std::string base = platform::os::NativePath(path);
    strip_ext(base.data(), base.c_str());
    base.resize(std::char_traits<char>::length(base.c_str()));
    return base;
}

// The paths of the files of the base's folder named by its last part exactly, alone or followed
// by "." and an extension. The name is taken as written: "*" and "?" in it are no wildcards, so
// a document's name never reaches the files of other names. A base that names nothing (an empty
// last part, or a name the boundary refuses, such as one holding "?") has none.
std::vector<std::string> FilesOfBase(const std::string& base) {
    std::vector<std::string> files;
    const std::size_t cut = base.rfind('/');
    const std::string folder = cut == std::string::npos ? "" : base.substr(0, cut + 1);
    const std::string name = base.substr(folder.size());
    if (name.empty() || platform::os::WrittenDiskPath(base.c_str()).empty())
        return files;
    base::MatchingFiles scan(folder + "*");
    while (const char* path = scan.Next()) {
        const std::string found = scan.Name();
        if (found.compare(0, name.size(), name) == 0 &&
            (found.size() == name.size() || found[name.size()] == '.'))
            files.emplace_back(path);
    }
    return files;
}

// f_xcopy (log null, move false) and f_xmove.
int CopyOrMoveAll(const char* source, const char* target, bool move, std::FILE* log) {
    const char* name = move ? "f_xmove()" : "f_xcopy()";
    if (empty(source) || empty(target))
        return -1;
    const std::vector<std::string> files = FilesOfBase(BaseOf(source));
    if (files.empty() || f_mkpath(target) != 0)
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
    for (const std::string& from : files) {
        const char* extension = file_ext(from.c_str());
        const std::string to = targetBase + (*extension ? "." : "") + extension;
        if ((result = base::SizeCheckedCopy(from.c_str(), to, transfer, checks)) != 0)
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
    const std::vector<std::string> files = FilesOfBase(BaseOf(path));
    if (files.empty())
        return -1;
    int failures = 0;
    for (const std::string& file : files) {
        const int result = platform::os::RemoveFile(file.c_str());
        if (result != 0) {
            errplog(8910, "f_xdele() remove(\"%s\") --> %d", file.c_str(), result);
            ++failures;
        }
    }
    return -failures;
}
