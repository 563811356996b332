#include "platform/os/path_search.h"

#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/native_path.h"

#include <string_view>
#include <unistd.h>

namespace platform::os {

namespace {

bool IsBlankLike(char c) {
    return c > 0 && c <= ' ';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlankLike(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankLike(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether the candidate exists: exactly as written, or (not exact) also as the one entry that
// equals it without regard to case.
bool Exists(const std::string& candidate, std::size_t maxLength, bool exact) {
    if (candidate.empty() || candidate.size() > maxLength)
        return false;
    if (!exact)
        return FileAccess(candidate.c_str(), F_OK) == 0;
    const std::string written = WrittenDiskPath(candidate.c_str());
    return !written.empty() && access(written.c_str(), F_OK) == 0;
}

// The first directory of the list that holds the file; empty when none does. A list whose rest
// is blank is at its end.
std::string SearchList(const char* list, char separator, const std::string& fileName,
                       std::size_t maxLength, bool exact) {
    if (list == nullptr)
        return {};
    std::string_view rest = list;
    while (!Trimmed(rest).empty()) {
        const std::size_t cut = rest.find(separator);
        const std::string_view entry = Trimmed(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        std::string candidate = NativePath(std::string(entry).c_str());
        if (!candidate.empty() && candidate.back() != '/')
            candidate += '/';
        candidate += fileName;
        if (Exists(candidate, maxLength, exact))
            return candidate;
    }
    return {};
}

} // namespace

std::string SearchAlongLists(const char* name, const char* firstList, const char* secondList,
                             std::size_t maxLength) {
    if (name == nullptr)
        return {};
    const std::string path = NativePath(std::string(Trimmed(name)).c_str());
    if (path.empty())
        return {};
    const std::string fileName = FileNamePart(path.c_str());
    // A name as written anywhere along the lists comes before one in another case.
    for (const bool exact : {true, false}) {
        if (Exists(path, maxLength, exact))
            return path;
        std::string found = SearchList(firstList, ';', fileName, maxLength, exact);
        if (found.empty())
            found = SearchList(secondList, ':', fileName, maxLength, exact);
        if (found.empty() && Exists(fileName, maxLength, exact))
            found = fileName;
        if (!found.empty())
            return found;
    }
    return {};
}

} // namespace platform::os
