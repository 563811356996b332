#include "base/ext_file_ops.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/path_text.h"
#include "base/size_checked_copy.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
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

// A file of a base name, and its extension ("" for the file named by the base alone).
struct Member {
    std::string path;
    std::string extension;
};

// The files of a base name, and the names among them that several files answer.
struct BaseFiles {
    std::vector<Member> members;
    std::vector<std::string> ambiguous; // paths as the base writes them, each group once
};

// The extension of the entry when it is a file of the base name (the base alone, or the base,
// ".", and the entry's extension by the rule of file_ext), whose first name.size() characters
// equal the name without regard to case; none for any other entry, so that "doc.old.txt",
// whose name without its extension is "doc.old", is no file of "doc" and "doc." none either.
std::optional<std::string> ExtensionInBase(const std::string& entry, const std::string& name) {
    if (entry.size() == name.size())
        return std::string();
    const char* extension = file_ext(entry.c_str());
    if (entry[name.size()] != '.' || extension != entry.c_str() + name.size() + 1 ||
        *extension == '\0')
        return std::nullopt;
    return std::string(extension);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name in ASCII lower case: files whose names differ only there answer the same name.
std::string CaseKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = AsciiLower(c);
    return key;
}

// The files of the base's folder named by its last part, alone or followed by "." and an
// extension (ExtensionInBase), each found by the rule of every name from its name as the base
// writes it: the file whose base part is written exactly so; else the one file whose name differs
// from it only in ASCII case; several such files and none exact make the name ambiguous. The name
// is taken as written: "*" and "?" in it are no wildcards, so a document's name never reaches the
// files of other names. A base that names nothing (an empty last part, or a name the boundary
// refuses, such as one holding "?") has none.
BaseFiles FilesOfBase(const std::string& base) {
    BaseFiles files;
    const std::size_t cut = base.rfind('/');
    const std::string folder = cut == std::string::npos ? "" : base.substr(0, cut + 1);
    const std::string name = base.substr(folder.size());
    if (name.empty() || platform::os::WrittenDiskPath(base.c_str()).empty())
        return files;
    const std::string nameKey = CaseKey(name);
    // The files of the name in the scan's order, each with its name in ASCII lower case; per such
    // name whether one of them has the base part written exactly so, and how many there are.
    struct Found {
        Member member;
        std::string key;
        bool exact;
    };
    struct Group {
        int files = 0;
        bool exact = false;
        std::string extension; // as the first of them has it
    };
    std::vector<Found> found;
    std::vector<std::string> order;
    std::map<std::string, Group> groups;
    base::MatchingFiles scan(folder + "*");
    while (const char* path = scan.Next()) {
        const std::string entry = scan.Name();
        if (entry.size() < name.size() || CaseKey(entry.substr(0, name.size())) != nameKey)
            continue;
        std::optional<std::string> extension = ExtensionInBase(entry, name);
        if (!extension)
            continue;
        Found file{{path, std::move(*extension)},
                   CaseKey(entry),
                   entry.compare(0, name.size(), name) == 0};
        auto [group, added] = groups.try_emplace(file.key);
        if (added) {
            order.push_back(file.key);
            group->second.extension = entry.substr(name.size());
        }
        ++group->second.files;
        group->second.exact = group->second.exact || file.exact;
        found.push_back(std::move(file));
    }
    for (const Found& file : found) {
        const Group& group = groups[file.key];
        if (file.exact || (!group.exact && group.files == 1))
            files.members.push_back(file.member);
    }
    for (const std::string& key : order) {
        const Group& group = groups[key];
        if (!group.exact && group.files > 1)
            files.ambiguous.push_back(base + group.extension);
    }
    return files;
}

// f_xcopy (log null, move false) and f_xmove.
int CopyOrMoveAll(const char* source, const char* target, bool move, std::FILE* log) {
    const char* name = move ? "f_xmove()" : "f_xcopy()";
    if (empty(source) || empty(target))
        return -1;
    const BaseFiles files = FilesOfBase(BaseOf(source));
    // A name that several files answer: which of them to take cannot be told.
    for (const std::string& path : files.ambiguous)
        errplog(8901, "%s \"%s\": %s", name, path.c_str(), std::strerror(ENOTUNIQ));
    if (files.members.empty() || !files.ambiguous.empty())
        return -1;
    const std::string targetBase = BaseOf(target);
    const base::CheckedCopyLog checks{name,
                                      move ? "ft_move" : "f_copy",
                                      8901,
                                      "%s stat(\"%s\",...) --> %d",
                                      "%s %s(\"%s\",\"%s\") --> %d",
                                      "%s stat(\"%s\",...) --> %d",
                                      "%s \"%s\"(%ld),\"%s\"(%ld)"};
    std::vector<base::PlannedTransfer> set;
    for (const Member& member : files.members)
        set.push_back(
            {member.path, targetBase + (member.extension.empty() ? "" : ".") + member.extension});
    if (base::RefuseSharedTargets(set, move, checks) != 0 || f_mkpath(target) != 0)
        return -1;
    const auto transfer = [move, log](const char* from, const char* to) {
        return move ? ft_move(from, to, log) : f_copy(from, to);
    };
    int result = 0;
    for (const base::PlannedTransfer& file : set) {
        if ((result = base::SizeCheckedCopy(file.source.c_str(), file.target, transfer, checks,
                                            move)) != 0)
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

namespace {

// Deletes the files of the base name, going on after a failure (each one logged, an ambiguous
// name too); the files and ambiguous names that stay, none when nothing matched.
struct Deletion {
    bool matched = false;
    int stayed = 0;
};

Deletion DeleteBaseFiles(const char* path) {
    Deletion deletion;
    if (empty(path))
        return deletion;
    const BaseFiles files = FilesOfBase(BaseOf(path));
    if (files.members.empty() && files.ambiguous.empty())
        return deletion;
    deletion.matched = true;
    // A name that several files answer: each of them stays.
    for (const std::string& ambiguous : files.ambiguous)
        errplog(8910, "f_xdele() \"%s\": %s", ambiguous.c_str(), std::strerror(ENOTUNIQ));
    deletion.stayed = static_cast<int>(files.ambiguous.size());
    for (const Member& file : files.members) {
        const int result = platform::os::RemoveFile(file.path.c_str());
        if (result != 0) {
            errplog(8910, "f_xdele() remove(\"%s\") --> %d", file.path.c_str(), result);
            ++deletion.stayed;
        }
    }
    return deletion;
}

} // namespace

int f_xdele(const char* path) {
    const Deletion deletion = DeleteBaseFiles(path);
    return deletion.matched ? -deletion.stayed : -1;
}

namespace base {

int DeleteBaseFilesStaying(const char* path) {
    return DeleteBaseFiles(path).stayed;
}

} // namespace base
