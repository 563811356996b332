#include "platform/os/folder_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

namespace platform::os {
namespace {

using Nanoseconds = std::int64_t;

constexpr std::size_t kKeptFolders = 16;
constexpr Nanoseconds kSecond = 1'000'000'000;

Nanoseconds Nanos(const timespec& time) {
    return static_cast<Nanoseconds>(time.tv_sec) * kSecond + time.tv_nsec;
}

Nanoseconds Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanos(now);
}

// The span within which two changes of the folder may carry the same time: the kernel stamps
// files from its coarse clock; a file system that keeps whole seconds shows no nanoseconds.
Nanoseconds Tick(const struct stat& status) {
    if (status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0)
        return 2 * kSecond;
    timespec resolution{};
    clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    return std::max<Nanoseconds>(2 * Nanos(resolution), 10'000'000);
}

bool SameFolderState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && Nanos(a.st_mtim) == Nanos(b.st_mtim) &&
           Nanos(a.st_ctim) == Nanos(b.st_ctim);
}

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The folder as a path names it: "." for none, without trailing "/" but for the root.
std::string FolderKey(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? "." : folder;
}

using NameIndex = std::unordered_map<std::string, std::vector<std::string>>;

void AddName(NameIndex& index, const std::string& name) {
    std::vector<std::string>& names = index[Folded(name)];
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

struct KeptFolder {
    std::string path; // as last asked for, so that a note finds it without a system call
    struct stat status {};
    bool settled = false; // read more than a tick after its last change
    Nanoseconds readAt = 0;
    Nanoseconds readCost = 0;
    std::uint64_t lastUse = 0;
    NameIndex names;

    // Whether the names may be given as they are for a folder in this state.
    bool Serves(const struct stat& now, Nanoseconds time) const {
        return SameFolderState(status, now) &&
               (settled || time - readAt < 8 * readCost);
    }
};

struct Kept {
    std::mutex mutex;
    std::vector<KeptFolder> folders; // at most kKeptFolders
    std::uint64_t uses = 0;
};

Kept& TheKept() {
    static Kept kept;
    return kept;
}

KeptFolder* FindLocked(Kept& kept, const struct stat& status) {
    for (KeptFolder& folder : kept.folders) {
        if (folder.status.st_dev == status.st_dev && folder.status.st_ino == status.st_ino)
            return &folder;
    }
    return nullptr;
}

void KeepLocked(Kept& kept, KeptFolder fresh) {
    fresh.lastUse = ++kept.uses;
    if (KeptFolder* folder = FindLocked(kept, fresh.status)) {
        *folder = std::move(fresh);
        return;
    }
    if (kept.folders.size() >= kKeptFolders) {
        const auto oldest = std::min_element(
            kept.folders.begin(), kept.folders.end(),
            [](const KeptFolder& a, const KeptFolder& b) { return a.lastUse < b.lastUse; });
        kept.folders.erase(oldest);
    }
    kept.folders.push_back(std::move(fresh));
}

// Applies a change this process made to the entry path, when its folder is kept.
void Note(const std::string& path, bool made) {
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : FolderKey(path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Kept& kept = TheKept();
    {
        std::lock_guard lock(kept.mutex);
        if (std::none_of(kept.folders.begin(), kept.folders.end(),
                         [&](const KeptFolder& f) { return f.path == folderPath; }))
            return;
    }
    struct stat status {};
    if (stat(folderPath.c_str(), &status) != 0)
        return;
    std::lock_guard lock(kept.mutex);
    KeptFolder* folder = FindLocked(kept, status);
    if (folder == nullptr)
        return;
    if (made) {
        AddName(folder->names, name);
    } else if (const auto found = folder->names.find(Folded(name)); found != folder->names.end()) {
        std::erase(found->second, name);
        if (found->second.empty())
            folder->names.erase(found);
    }
    // Another change within the same tick would carry the same time: the names are read anew
    // when their time is up.
    folder->status = status;
    folder->settled = false;
}

} // namespace

bool NamesIgnoringCase(const std::string& folder, const std::string& name,
                       std::vector<std::string>& matches) {
    matches.clear();
    const std::string path = FolderKey(folder);
    struct stat before {};
    if (stat(path.c_str(), &before) != 0)
        return false;
    if (!S_ISDIR(before.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    const std::string folded = Folded(name);
    Kept& kept = TheKept();
    {
        std::lock_guard lock(kept.mutex);
        KeptFolder* folder = FindLocked(kept, before);
        if (folder != nullptr && folder->Serves(before, Now())) {
            folder->lastUse = ++kept.uses;
            folder->path = path;
            if (const auto found = folder->names.find(folded); found != folder->names.end())
                matches = found->second;
            return true;
        }
    }
    KeptFolder fresh;
    fresh.path = path;
    fresh.readAt = Now();
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            AddName(fresh.names, entryName);
    }
    closedir(dir);
    fresh.readCost = Now() - fresh.readAt;
    if (const auto found = fresh.names.find(folded); found != fresh.names.end())
        matches = found->second;
    // A folder that changed while it was read is not kept.
    if (stat(path.c_str(), &fresh.status) != 0 || !SameFolderState(before, fresh.status))
        return true;
    const Nanoseconds lastChange = std::max(Nanos(before.st_mtim), Nanos(before.st_ctim));
    fresh.settled = lastChange + Tick(before) <= fresh.readAt;
    std::lock_guard lock(kept.mutex);
    KeepLocked(kept, std::move(fresh));
    return true;
}

void NoteEntryMade(const std::string& path) {
    Note(path, true);
}

void NoteEntryRemoved(const std::string& path) {
    Note(path, false);
}

} // namespace platform::os
