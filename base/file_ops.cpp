#include "base/file_ops.h"

#include "base/error_log.h"
#include "base/made_files.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/file_copy.h"
#include "platform/os/file_lock.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Writes one move to the log stream.
void log_mv(std::FILE* log, const char* source, const char* target) {
    if (log)
        std::fprintf(log, "mv %s %s\n", source, target);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int MakePath(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    // No directory part, or a file directly under the root: nothing to create.
    if (cut == std::string::npos || cut == 0)
        return 0;
    const std::string directory = path.substr(0, cut);
    if (f_isdir(directory.c_str()) == 0)
        return 0;
    if (platform::os::MakeDirectory(directory.c_str(), 0777) == 0 ||
        f_isdir(directory.c_str()) == 0)
        return 0;
    if (const int parents = MakePath(directory))
        return parents;
    platform::os::MakeDirectory(directory.c_str(), 0777);
    return f_isdir(directory.c_str());
}

// The target written as the source's own entry in another case (t/a.txt as t/A.TXT): the name to
// rename the source to, in the folder as it is on disk; empty for any other target.
std::string CaseChangeOf(const std::string& from, const std::string& to) {
    struct stat source {};
    struct stat target {};
    if (platform::os::FileStat(from.c_str(), source, false) != 0 ||
        platform::os::FileStat(to.c_str(), target, false) != 0 || !SameFile(source, target))
        return "";
    const std::string found = platform::os::DiskPath(to.c_str());
    const std::string written = platform::os::WrittenDiskPath(to.c_str());
    const char* foundName = platform::os::FileNamePart(found.c_str());
    const char* writtenName = platform::os::FileNamePart(written.c_str());
    if (found.empty() || written.empty() || std::strcmp(foundName, writtenName) == 0)
        return "";
    const std::string folder(found.c_str(), static_cast<std::size_t>(foundName - found.c_str()));
    return platform::os::SystemName(folder) + platform::os::FileNamePart(to.c_str());
}

// Whether the existing target is a file that this shell line made under another name, which the
// target finds only as its case twin (logged, 8909): such a file is never replaced.
bool MadeUnderAnotherName(const char* function, const std::string& from, const std::string& to) {
    if (!base::MadeUnderAnotherName(to.c_str()))
        return false;
    errplog(8909, "%s \"%s\" -> \"%s\": the target is a file made just before under another name",
            function, from.c_str(), to.c_str());
    return true;
}

} // namespace

int f_isdir(const char* path) {
    if (empty(path))
        return -1;
    struct stat st {};
    if (platform::os::FileStat(platform::os::NativePath(path).c_str(), st) != 0)
        return -1;
    return S_ISDIR(st.st_mode) ? 0 : -2;
}

int f_mkpath(const char* path) {
    if (empty(path))
        return 0;
    return MakePath(platform::os::NativePath(path));
}

char* f_readall(const char* path) {
    if (empty(path))
        return nullptr;
    const std::string native = platform::os::NativePath(path);
    struct stat st {};
    if (platform::os::FileStat(native.c_str(), st) != 0 || st.st_size <= 0)
        return nullptr;
    std::FILE* f = platform::os::OpenFile(native.c_str(), "rb");
    if (!f)
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    char* buffer = static_cast<char*>(std::calloc(size + 3, 1));
    const std::size_t got = buffer ? std::fread(buffer, 1, size, f) : 0;
    std::fclose(f);
    if (got == 0) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

const char* f_version(const char*) {
    return "";
}

namespace {

// The checks of f_copy before the copy: 0 or f_copy's result.
int CheckCopy(const std::string& from, const std::string& to, bool& existed) {
    struct stat a {};
    struct stat b {};
    existed = platform::os::FileStat(to.c_str(), b) == 0;
    if (existed && platform::os::FileStat(from.c_str(), a) == 0 && SameFile(a, b))
        return -1;
    if (existed && MadeUnderAnotherName("f_copy()", from, to))
        return EEXIST;
    return 0;
}

// What f_copy gives the target after the copy: its owner may read and write it, and a new one is
// noted as made.
int FinishCopy(const std::string& to, bool existed) {
    struct stat b {};
    if (platform::os::FileStat(to.c_str(), b) != 0 ||
        platform::os::ChangeMode(to.c_str(), b.st_mode | S_IRUSR | S_IWUSR) != 0)
        return errno;
    if (!existed)
        base::NoteMadeFile(to.c_str());
    return 0;
}

// f_copy; a target that is a symbolic link: the file it points to is replaced, or with
// Link::Replace (a move) the link itself.
int CopyFile(const char* source, const char* target, platform::os::Link link) {
    if (empty(source) || empty(target))
        return -1;
    const std::string from = platform::os::NativePath(source);
    const std::string to = platform::os::NativePath(target);
    bool existed = false;
    if (const int refused = CheckCopy(from, to, existed))
        return refused;
    if (const int error = platform::os::CopyFileContents(from.c_str(), to.c_str(), link))
        return error;
    return FinishCopy(to, existed);
}

// Whether the two names are two entries (hard links) of one plain file, not one entry named in two
// ways ("a" and "./a", or through a linked folder).
bool TwoLinksOfOneFile(const std::string& from, const std::string& to) {
    struct stat source {};
    struct stat target {};
    if (platform::os::FileStat(from.c_str(), source, false) != 0 ||
        platform::os::FileStat(to.c_str(), target, false) != 0 || !S_ISREG(source.st_mode) ||
        !SameFile(source, target) || source.st_nlink < 2)
        return false;
    // The folders by the names given, the entries by the names the disk gives them.
    const auto folderOf = [](const std::string& name) {
        const std::string folder(name.c_str(), platform::os::FileNamePart(name.c_str()));
        return folder.empty() ? std::string(".") : folder;
    };
    struct stat a {};
    struct stat b {};
    if (platform::os::FileStat(folderOf(from).c_str(), a) != 0 ||
        platform::os::FileStat(folderOf(to).c_str(), b) != 0)
        return false;
    const std::string sourceOnDisk = platform::os::DiskPath(from.c_str());
    const std::string targetOnDisk = platform::os::DiskPath(to.c_str());
    return !SameFile(a, b) || std::strcmp(platform::os::FileNamePart(sourceOnDisk.c_str()),
                                          platform::os::FileNamePart(targetOnDisk.c_str())) != 0;
}

// The move of a name onto another hard link of its file: the source's name goes (the file stays
// under the target's). 0, or -5 with the lines of a source that stays.
int RemoveMovedLink(const std::string& from, const std::string& to) {
    if (platform::os::UnlinkFile(from.c_str()) == 0)
        return 0;
    errplog(8909, "f_move(): %s -> %s fehlgeschlagen", from.c_str(), to.c_str());
    return -5;
}

// A move that the file system cannot rename (another file system): the source is copied and then
// removed, under the source's lock (platform/os/file_lock.h) from before the copy until after the
// removal, so that no append comes between the copy and the removal, and the file removed is the
// one copied. Whenever the move cannot be sure of that, the source stays (-4: the copy is not the
// whole source; -5: both files stay). 0, or f_move's result.
int MoveByCopy(const char* source, const char* target, const std::string& from,
               const std::string& to) {
    platform::os::FileLock lock;
    if (const int refused = lock.Lock(platform::os::DiskPath(from.c_str())))
        return refused;
    if (!lock.Exists())
        return -1;
    // A move replaces the name it is given, on one file system or two: a link of the name is
    // replaced, never the file it points to.
    if (const int copied = CopyFile(source, target, platform::os::Link::Replace))
        return copied;
    struct stat after {};
    if (platform::os::FileStat(to.c_str(), after) != 0)
        return -1;
    if (after.st_size != lock.File().st_size) {
        errplog(8909, "f_move() \"%s\"(%ld),\"%s\"(%ld)", from.c_str(),
                static_cast<long>(lock.File().st_size), to.c_str(),
                static_cast<long>(after.st_size));
        return -4;
    }
    if (lock.Remove() != 0) {
        // Both files now exist: the move did not happen, whatever the copy achieved.
        errplog(8909,
                "f_move(): nach %s erfolgreich kopiert; %s konnte nicht gel\xf6"
                "scht werden (bleibt erhalten)",
                to.c_str(), from.c_str());
        errplog(8909, "f_move(): %s -> %s fehlgeschlagen", from.c_str(), to.c_str());
        return -5;
    }
    return 0;
}

} // namespace

int f_copy(const char* source, const char* target) {
    return CopyFile(source, target, platform::os::Link::Follow);
}

int f_copy_stage(const char* source, const char* target, platform::os::ReplacingFile& out,
                 bool& existed) {
    existed = false;
    if (empty(source) || empty(target))
        return -1;
    const std::string from = platform::os::NativePath(source);
    const std::string to = platform::os::NativePath(target);
    if (const int refused = CheckCopy(from, to, existed))
        return refused;
    return platform::os::StageFileCopy(from.c_str(), to.c_str(), out);
}

int f_copy_finish(const char* target, bool existed) {
    if (empty(target))
        return -1;
    return FinishCopy(platform::os::NativePath(target), existed);
}

int f_move(const char* source, const char* target) {
    if (empty(source) || empty(target))
        return -1;
    const std::string from = platform::os::NativePath(source);
    const std::string to = platform::os::NativePath(target);
    struct stat before {};
    if (platform::os::FileStat(from.c_str(), before) != 0)
        return -1;
    struct stat after {};
    std::string renamed = to;
    const bool existed = platform::os::FileStat(to.c_str(), after) == 0;
    if (existed && SameFile(before, after)) {
        // The same file: nothing to do, unless the name changes its case, or the target is
        // another hard link of it, where the move leaves the target's name alone.
        renamed = CaseChangeOf(from, to);
        if (renamed.empty())
            return TwoLinksOfOneFile(from, to) ? RemoveMovedLink(from, to) : 0;
    } else if (existed && MadeUnderAnotherName("f_move()", from, to)) {
        return EEXIST;
    }
    // A rename moves the file itself, with whatever was appended to it: nothing to compare.
    if (platform::os::RenameFile(from.c_str(), renamed.c_str()) != 0) {
        if (const int moved = MoveByCopy(source, target, from, to))
            return moved;
    } else if (platform::os::FileStat(to.c_str(), after) != 0) {
        return -1;
    }
    if (!existed)
        base::NoteMadeFile(to.c_str());
    return 0;
}

int ft_move(const char* source, const char* target, std::FILE* log) {
    const int result = f_move(source, target);
    if (result == 0)
        log_mv(log, source, target);
    return result;
}
