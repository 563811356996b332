#include "base/size_checked_copy.h"

#include "base/error_log.h"
#include "platform/os/disk_files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>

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

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The file a name stands for: an existing one by its device and inode, one still to be made by
// the name in ASCII lower case, the form that every spelling of it finds once it is made. As a
// key: two names stand for one file when their keys are equal.
struct FileIdentity {
    bool exists = false;
    std::string key;
};

// The identity of the file the name stands for; false, with errno set, when it cannot be told.
bool IdentityOf(const std::string& name, FileIdentity& identity) {
    struct stat status {};
    if (platform::os::FileStat(name.c_str(), status) == 0) {
        identity.exists = true;
        identity.key = "=" + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
        return true;
    }
    if (errno != ENOENT)
        return false;
    identity.key = "+" + name;
    for (char& c : identity.key)
        c = AsciiLower(c);
    return true;
}

} // namespace

int RefuseSharedTargets(const std::vector<PlannedTransfer>& set, bool move,
                        const CheckedCopyLog& log) {
    std::vector<FileIdentity> sources(set.size());
    std::vector<FileIdentity> targets(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (!IdentityOf(set[i].target, targets[i])) {
            errplog(log.firstCode + 1, "%s \"%s\": %s", log.name, set[i].target.c_str(),
                    std::strerror(errno));
            return -1;
        }
        // A source that cannot be read is told when its turn comes.
        IdentityOf(set[i].source, sources[i]);
    }
    // By identity: the first existing source of it, and the first two targets of it; so each
    // target is looked at once, and a set of many files costs no more per file than one of few.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::size_t> firstSource;
    std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> firstTargets;
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (sources[i].exists)
            firstSource.try_emplace(sources[i].key, i);
        auto [at, made] = firstTargets.try_emplace(targets[i].key, i, kNone);
        if (!made && at->second.second == kNone)
            at->second.second = i;
    }
    for (std::size_t i = 0; i < set.size(); ++i) {
        // A file moved onto itself stays where it is.
        if (move && sources[i].exists && targets[i].key == sources[i].key)
            continue;
        // The first file of the set that this target would meet: as a source, else as the
        // target of another file.
        const auto source = firstSource.find(targets[i].key);
        const std::size_t asSource = source != firstSource.end() ? source->second : kNone;
        const auto& twins = firstTargets.at(targets[i].key);
        const std::size_t asTarget = twins.first != i ? twins.first : twins.second;
        if (asSource != kNone && asSource <= asTarget) {
            if (asSource == i)
                errplog(log.firstCode + 1, "%s \"%s\" would be copied onto itself", log.name,
                        set[i].source.c_str());
            else
                errplog(log.firstCode + 1, "%s \"%s\" would replace \"%s\", a file it %s", log.name,
                        set[i].source.c_str(), set[asSource].source.c_str(),
                        move ? "moves" : "copies");
            return -1;
        }
        if (asTarget != kNone) {
            errplog(log.firstCode + 1, "%s \"%s\" and \"%s\" would both become \"%s\"", log.name,
                    set[i].source.c_str(), set[asTarget].source.c_str(),
                    set[asTarget].target.c_str());
            return -1;
        }
    }
    return 0;
}

int SizeCheckedCopy(const char* source, const std::string& target,
                    const std::function<int(const char*, const char*)>& transfer,
                    const CheckedCopyLog& log, bool move) {
    struct stat before {};
    if (platform::os::FileStat(source, before) != 0) {
        errplog(log.firstCode, log.sourceStat, log.name, source, -1);
        return -1;
    }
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
    if (!move && after.st_size != before.st_size) {
        errplog(log.firstCode + 3, log.size, log.name, source, static_cast<long>(before.st_size),
                target.c_str(), static_cast<long>(after.st_size));
        return -4;
    }
    return 0;
}

} // namespace base
