#include "base/file_search.h"

#include "base/file_access.h"
#include "platform/os/native_path.h"

#include <cstring>
#include <string>
#include <string_view>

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

// Copies the candidate into result when it fits and exists.
bool Found(const std::string& candidate, char* result, int size) {
    if (candidate.empty() || candidate.size() >= static_cast<std::size_t>(size) ||
        f_access(candidate.c_str(), 0) != 0)
        return false;
    std::memcpy(result, candidate.c_str(), candidate.size() + 1);
    return true;
}

// Tries each directory of the list; a list whose rest is blank is at its end.
bool SearchList(const char* list, char separator, const std::string& fileName, char* result,
                int size) {
    if (!list)
        return false;
    std::string_view rest = list;
    while (!Trimmed(rest).empty()) {
        const std::size_t cut = rest.find(separator);
        const std::string_view entry = Trimmed(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        std::string candidate = platform::os::NativePath(std::string(entry).c_str());
        if (!candidate.empty() && candidate.back() != '/')
            candidate += '/';
        if (Found(candidate + fileName, result, size))
            return true;
    }
    return false;
}

} // namespace

char* f_search(char* result, const char* name, const char* first_list, const char* second_list,
               int size) {
    if (!result || !name || size < 1)
        return nullptr;
    const std::string path = platform::os::NativePath(std::string(Trimmed(name)).c_str());
    if (path.empty())
        return nullptr;
    const std::string fileName = platform::os::FileNamePart(path.c_str());
    if (Found(path, result, size) || SearchList(first_list, ';', fileName, result, size) ||
        SearchList(second_list, ':', fileName, result, size) || Found(fileName, result, size))
        return result;
    return nullptr;
}
