#include "platform/os/tree_removal.h"

#include "platform/os/disk_path.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::os {
namespace {

class Walk {
public:
    explicit Walk(const TreeRemoval& how) : m_how(how) {}

    // Removes the entry name of the open folder parent, judged a folder (judged its status), with
    // everything in it; path is its name for reports. Whether it is gone.
    bool RemoveFolder(int parent, const std::string& name, const struct stat& judged,
                      const std::string& path) {
        // Entered only as the folder judged: a link put in its place is not followed, another
        // folder put there is not the one judged.
        const int folder =
            openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return Stays(path, errno == ELOOP || errno == ENOTDIR ? ESTALE : errno);
        struct stat opened {};
        if (fstat(folder, &opened) != 0 || opened.st_dev != judged.st_dev ||
            opened.st_ino != judged.st_ino) {
            close(folder);
            return Stays(path, ESTALE);
        }
        const int notEmptied = Empty(folder, path);
        close(folder);
        if (notEmptied != 0)
            return Stays(path, notEmptied);
        if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return true;
        // The name stands for a link or a file now: it is no longer the folder that was emptied.
        return Stays(path, errno == ENOTDIR ? ESTALE : errno);
    }

    // The errno value of the first entry that stayed, 0 when none did.
    int FirstError() const { return m_firstError; }

private:
    // Reports the entry that stays: false.
    bool Stays(const std::string& path, int error) {
        if (m_firstError == 0)
            m_firstError = error;
        if (m_how.stays)
            m_how.stays(path, error);
        return false;
    }

    // Removes every entry of the open folder: 0 when none stayed, else why the folder stays
    // (ENOTEMPTY, or the errno value of reading it).
    int Empty(int folder, const std::string& path) {
        std::vector<std::string> names;
        if (!ReadNames(folder, names))
            return errno != 0 ? errno : EIO;
        bool emptied = true;
        for (const std::string& name : names) {
            const std::string systemName = SystemName(name);
            const std::string entryPath = path + "/" + systemName;
            if (m_how.keepUnnamed && systemName.find('?') != std::string::npos) {
                emptied = Stays(entryPath, EILSEQ);
                continue;
            }
            struct stat judged {};
            if (fstatat(folder, name.c_str(), &judged, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) // gone already: nothing to remove
                    emptied = Stays(entryPath, errno);
                continue;
            }
            if (S_ISDIR(judged.st_mode)) {
                if (!RemoveFolder(folder, name, judged, entryPath))
                    emptied = false;
            } else if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
                // A folder put in the place of a file is refused here (EISDIR), never entered.
                emptied = Stays(entryPath, errno == EISDIR ? ESTALE : errno);
            }
        }
        return emptied ? 0 : ENOTEMPTY;
    }

    // The names of the open folder's entries but "." and "..", as the disk gives them.
    static bool ReadNames(int folder, std::vector<std::string>& names) {
        // A descriptor of its own, as the listing takes it over and moves its offset.
        const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0)
            return false;
        DIR* dir = fdopendir(listed);
        if (dir == nullptr) {
            close(listed);
            return false;
        }
        errno = 0;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        const int error = errno;
        closedir(dir);
        errno = error;
        return error == 0;
    }

    const TreeRemoval& m_how;
    int m_firstError = 0;
};

} // namespace

int RemoveFolderAndEntries(const char* name, const TreeRemoval& how) {
    const std::string reported = name == nullptr ? "" : name;
    return OnDisk(name, -1, [&](const char* diskPath) {
        std::string path = diskPath;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.find_last_of('/');
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string parentPath = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path.substr(0, slash);
        // "." and ".." name no entry of the folder before them that could go.
        if (last.empty() || last == "." || last == "..") {
            errno = EINVAL;
            return -1;
        }
        const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return -1;
        struct stat judged {};
        const bool looked = fstatat(parent, last.c_str(), &judged, AT_SYMLINK_NOFOLLOW) == 0;
        if (!looked || !S_ISDIR(judged.st_mode)) {
            const int error = looked ? ENOTDIR : errno;
            close(parent);
            errno = error;
            return -1;
        }
        Walk walk(how);
        const bool removed = walk.RemoveFolder(parent, last, judged, reported);
        close(parent);
        if (removed)
            return 0;
        errno = walk.FirstError();
        return -1;
    });
}

} // namespace platform::os
