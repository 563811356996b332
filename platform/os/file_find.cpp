/*
 * Lists the entries of one directory that fit a wildcard. The pattern is cut at its last slash:
 * the front part becomes the directory to open, the rest is matched against each entry. Matching
 * uses the name as SystemName gives it, while the status is read through the raw disk name.
 */
#include "platform/os/file_find.h"

#include "platform/os/disk_path.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace platform::os {
namespace {

// Glob match of the whole name; after a "*" the scan backtracks to the last star only, which
// is enough for patterns of "*" and "?".
bool GlobMatches(const char* name, const char* pattern, std::size_t patternLength) {
    const char* const end = pattern + patternLength;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (pattern < end && *pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (pattern < end && (*pattern == '?' || *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (star) {
            // The last star takes one more character and the rest of the pattern starts over. With
            // "*.txt" and "a.b.txt", the first dot matches, "b" fails against "t", and the scan
            // resumes at "b".
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which also match nothing, may remain.
    while (pattern < end && *pattern == '*')
        ++pattern;
    return pattern == end;
}

} // namespace

bool FileNameMatches(const char* name, const char* pattern) {
    if (!name || !pattern)
        return false;
    const std::size_t length = std::strlen(pattern);
    if (GlobMatches(name, pattern, length))
        return true;
    // The shorter length hides the ".*" from the matcher: "doc.*" is tried as "doc".
    return length >= 2 && std::strcmp(pattern + length - 2, ".*") == 0 &&
           GlobMatches(name, pattern, length - 2);
}

std::vector<FileData> FindFiles(const std::string& pattern) {
    std::vector<FileData> found;
    const std::size_t slash = pattern.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string namePattern =
        slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const std::string diskDirectory = directory.empty() ? "./" : DiskPath(directory.c_str());
    DIR* dir = diskDirectory.empty() ? nullptr : opendir(diskDirectory.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            !FileNameMatches(SystemName(name).c_str(), namePattern.c_str()))
            continue;
        FileData data;
        // An entry that vanished since readdir returned it fails here and is left out.
        if (GetFileDataOnDisk((diskDirectory + name).c_str(), data))
            found.push_back(std::move(data));
    }
    closedir(dir);
    // readdir promises no order; this one compares bytes, so "B" comes before "a".
    std::sort(found.begin(), found.end(),
              [](const FileData& a, const FileData& b) { return a.name < b.name; });
    return found;
}

} // namespace platform::os
