#include "base/wild_file_ops.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/size_checked_copy.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/file_info.h"
#include "platform/os/file_lock.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Trimmed(const char* text) {
    std::string trimmed = text ? text : "";
    trim(trimmed.data(), trimmed.c_str());
    trimmed.resize(std::char_traits<char>::length(trimmed.c_str()));
    return trimmed;
}

// How many copies of cpwild are flushed to the disk together; each holds a descriptor meanwhile.
constexpr size_t kCopyGroup = 64;

// The copies of cpwild, as SizeCheckedCopy with f_copy makes each (the same checks, results and
// log lines), but in groups flushed together: each file of a group is written whole beside its
// target, the file system is flushed once, then each target is replaced and its folder flushed
// once. As one by one, the copy stops at the first failure, the files before it copied and the
// targets after it as they were.
int CopySet(const std::vector<base::PlannedTransfer>& set, const base::CheckedCopyLog& log) {
    struct Staged {
        const base::PlannedTransfer* file;
        off_t size;   // the source's
        bool existed; // the target was there
        std::unique_ptr<platform::os::ReplacingFile> out;
    };
    const auto copyFailed = [&log](const base::PlannedTransfer& file, int result) {
        errplog(log.firstCode + 1, log.copy, log.name, log.copyName, file.source.c_str(),
                file.target.c_str(), result);
        return result;
    };
    for (size_t first = 0; first < set.size(); first += kCopyGroup) {
        std::vector<Staged> staged;
        int result = 0;
        for (size_t i = first; i < std::min(set.size(), first + kCopyGroup); ++i) {
            const base::PlannedTransfer& file = set[i];
            struct stat before {};
            if (platform::os::FileStat(file.source.c_str(), before) != 0) {
                errplog(log.firstCode, log.sourceStat, log.name, file.source.c_str(), -1);
                result = -1;
                break;
            }
            Staged next{&file, before.st_size, false,
                        std::make_unique<platform::os::ReplacingFile>()};
            if ((result = f_copy_stage(file.source.c_str(), file.target.c_str(), *next.out,
                                       next.existed)) != 0) {
                copyFailed(file, result);
                break;
            }
            staged.push_back(std::move(next));
        }
        std::vector<platform::os::ReplacingFile*> files;
        for (const Staged& s : staged)
            files.push_back(s.out.get());
        size_t placed = 0;
        const int committed = platform::os::CommitStaged(files, placed);
        for (size_t i = 0; i < placed; ++i) {
            const base::PlannedTransfer& file = *staged[i].file;
            if (const int finished = f_copy_finish(file.target.c_str(), staged[i].existed))
                return copyFailed(file, finished);
            struct stat after {};
            if (platform::os::FileStat(file.target.c_str(), after) != 0) {
                errplog(log.firstCode + 2, log.targetStat, log.name, file.target.c_str(), -1);
                return -1;
            }
            if (after.st_size != staged[i].size) {
                errplog(log.firstCode + 3, log.size, log.name, file.source.c_str(),
                        static_cast<long>(staged[i].size), file.target.c_str(),
                        static_cast<long>(after.st_size));
                return -4;
            }
        }
        if (committed != 0)
            return copyFailed(*staged[std::min(placed, staged.size() - 1)].file, committed);
        if (result != 0)
            return result;
    }
    return 0;
}

// cpwild and mvwild; name is the operation's name, which prefixes its log lines.
int CopyOrMoveWild(const char* name, const char* pattern, const char* target) {
    if (empty(pattern))
        return -1;
    base::MatchingFiles scan(platform::os::NativePath(pattern));
    if (!scan.Matched())
        return -1;
    const std::string directory = Trimmed(target);
    if (directory.empty()) {
        errplog(8920, "%s(... , \"%s\") -> %d", name, directory.c_str(), -2);
        return -2;
    }
    struct stat st {};
    if (const int status =
            platform::os::FileStat(platform::os::NativePath(directory.c_str()).c_str(), st)) {
        errplog(8920, "%s(... , \"%s\") -> %d", name, directory.c_str(), status);
        return -3;
    }
    if (!S_ISDIR(st.st_mode)) {
        errplog(8920, "%s(... , \"%s\") -> %d", name, directory.c_str(), -4);
        return -4;
    }
    std::string prefix = platform::os::NativePath(directory.c_str());
    if (prefix.back() != '/')
        prefix += '/';
    const bool move = name[0] == 'm';
    const base::CheckedCopyLog checks{name,
                                      move ? "mv" : "cp",
                                      8921,
                                      "%s() stat(\"%s\",...) --> %d",
                                      "%s: %s(\"%s\",\"%s\") --> %d",
                                      "%s: stat(\"%s\",...) --> %d",
                                      "%s: \"%s\"(%ld), \"%s\"(%ld)"};
    // The whole set first: no file is copied or moved before every one has a target of its own.
    std::vector<base::PlannedTransfer> set;
    bool passedOver = false;
    while (const char* from = scan.Next()) {
        // A file whose name the system cannot name ("?" in its form) is no file it can copy: it
        // is told and passed over, and the others are copied.
        if (std::strchr(scan.Name(), '?') != nullptr) {
            errplog(8921, "%s: \"%s\" passed over: the system cannot name it", name, from);
            passedOver = true;
            continue;
        }
        set.push_back({from, prefix + scan.Name()});
    }
    if (base::RefuseSharedTargets(set, move, checks) != 0)
        return -1;
    int result = move ? 0 : CopySet(set, checks);
    for (size_t i = 0; move && result == 0 && i < set.size(); ++i)
        result = base::SizeCheckedCopy(set[i].source.c_str(), set[i].target, f_move, checks, true);
    return result == 0 && passedOver ? -1 : result;
}

} // namespace

int cpwild(const char* pattern, const char* target) {
    return CopyOrMoveWild("cpwild", pattern, target);
}

int mvwild(const char* pattern, const char* target) {
    return CopyOrMoveWild("mvwild", pattern, target);
}

int rmwild(const char* pattern) {
    if (empty(pattern))
        return -1;
    base::MatchingFiles scan(platform::os::NativePath(pattern));
    if (!scan.Matched())
        return -1;
    int failures = 0;
    while (const char* file = scan.Next()) {
        const int result = platform::os::RemoveFile(file);
        if (result != 0) {
            errplog(8930, "rmwild: remove(\"%s\") --> %d", file, result);
            ++failures;
        }
    }
    return -failures;
}

int f_rmold(const char* directory, const char* pattern, int days) {
    if (empty(directory) || empty(pattern))
        return -2;
    days = std::clamp(days, 2, 1000);
    const std::time_t now = std::time(nullptr);
    const std::time_t cutoff = now - now % 86400 - static_cast<std::time_t>(days) * 86400;
    // The directory with exactly one trailing separator.
    std::string path = platform::os::NativePath(Trimmed(directory).c_str());
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    base::MatchingFiles scan(path + '/' + pattern);
    const auto old = [cutoff](const platform::os::FileData& data) {
        return data.attributes == 0 && data.lastWriteTime.tv_sec <= cutoff;
    };
    while (const char* file = scan.Next()) {
        platform::os::FileData data;
        if (!platform::os::GetFileData(file, data)) {
            // Its age cannot be told: a file whose name the system cannot name, or one gone.
            errplog(8919, "could not examine file: %s (%s)", file, std::strerror(errno));
            continue;
        }
        if (!old(data))
            continue;
        // Judged again under the file's lock, and removed while the name still stands for the
        // file judged: a writer that replaced it meanwhile (every writer replaces by a rename,
        // under that lock) keeps its new file.
        platform::os::FileLock lock;
        if (lock.Lock(platform::os::DiskPath(file)) != 0 || !lock.Exists() ||
            !platform::os::GetFileData(file, data) || !old(data))
            continue;
        if (const int error = lock.Remove(); error != 0 && error != ESTALE)
            errplog(8919, "could not remove old file: %s", file);
    }
    return 0;
}
