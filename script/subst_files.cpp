#include "script/subst_files.h"

#include "base/error_log.h"
#include "base/file_search.h"
#include "base/text_scan.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "platform/os/file_find.h"
#include "platform/os/file_status.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The room of a found path with its NUL.
constexpr int kPathSize = 4096;

// A recognised call: the arguments behind the keyword (its blanks and one colon with its
// blanks skipped) within the substituted call text.
struct FileCall {
    std::string substituted;
    std::size_t arguments = 0;
};

// The call "(KEYWORD ...)" with white space or a colon right behind the keyword, substituted from
// the keyword to the closing parenthesis. False when it is not the function's call or the
// substitution gives nothing (4719 logged); consumed is set when it is.
bool read_call(const SubstFunc& function, std::string_view keyword, void* context, const char* text,
               int* consumed, FileCall& call) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || *text != '(')
        return false;
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return false;
    const char* start = skipspace(text + 1);
    if (!subst_starts_nocase(start, keyword) ||
        !(subst_white(start[keyword.size()]) || start[keyword.size()] == ':'))
        return false;
    SubstFuncList* list = function.getList();
    std::optional<std::string> substituted =
        list != nullptr ? list->Substitute(context, std::string(start, close).c_str())
                        : std::nullopt;
    if (!substituted) {
        errplog(4719, "Out of Memory");
        return false;
    }
    call.substituted = std::move(*substituted);
    const char* p =
        skipspace(call.substituted.c_str() + std::min(keyword.size(), call.substituted.size()));
    if (*p == ':')
        p = skipspace(p + 1);
    call.arguments = static_cast<std::size_t>(p - call.substituted.c_str());
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    return true;
}

// The directories entered so far, by device and inode.
using Visited = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// Whether the directory (a path with its "/", empty for the current one) is entered for the first
// time; false also when it cannot be examined.
bool first_visit(const std::string& directory, Visited& visited) {
    platform::os::FileStatus status;
    if (!platform::os::GetFileStatus(directory.empty() ? "." : directory.c_str(), status))
        return false;
    return visited.insert({status.device, status.inode}).second;
}

// Enters the files of the directory that match the mask (key: their path, value: the relative
// prefix and their name) and, when recursive, searches each subdirectory not entered before.
void list_directory(INamedMaps& maps, const std::string& map, const std::string& directory,
                    const std::string& relative, const std::string& mask, bool recursive,
                    Visited& visited) {
    for (const platform::os::FileData& entry : platform::os::FindFiles(directory + mask))
        if ((entry.attributes & platform::os::kAttributeDirectory) == 0)
            maps.SetValue(map, directory + entry.name, relative + entry.name);
    if (!recursive)
        return;
    for (const platform::os::FileData& entry : platform::os::FindFiles(directory + "*")) {
        const std::string subdirectory = directory + entry.name + "/";
        if ((entry.attributes & platform::os::kAttributeDirectory) != 0 &&
            first_visit(subdirectory, visited))
            list_directory(maps, map, subdirectory, relative + entry.name + "/", mask, true,
                           visited);
    }
}

} // namespace

SubstResult SubstFindFile::Substitute(void* context, const char* text, int* consumed) {
    FileCall call;
    if (!read_call(*this, "FindFile", context, text, consumed, call))
        return SubstResult::declined();
    char* cursor = call.substituted.data() + call.arguments;
    const char* name = getnextarg(&cursor);
    const char* directories = getnextarg(&cursor);
    char found[kPathSize];
    if (name == nullptr || *name == '\0' ||
        f_search(found, name, directories, nullptr, kPathSize) == nullptr)
        return SubstResult::removed();
    std::string path = found;
    if (cursor != nullptr && *cursor == ':')
        subst_format(path, cursor + 1);
    return SubstResult::replaced(std::move(path));
}

SubstResult SubstListFiles::Substitute(void* context, const char* text, int* consumed) {
    FileCall call;
    ISession* session = getUser();
    INamedMaps* maps = session != nullptr ? session->GetNamedMaps() : nullptr;
    if (maps == nullptr || !read_call(*this, "ListFiles", context, text, consumed, call))
        return SubstResult::declined();
    char* cursor = call.substituted.data() + call.arguments;
    const bool recursive = cursor[0] == '-' && cursor[1] == 'r' && subst_white(cursor[2]);
    if (recursive)
        cursor = skipspace(cursor + 2);
    const char* argument = getnextarg(&cursor);
    std::string pattern = argument != nullptr && *argument != '\0' ? argument : "*.*";
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    const std::size_t slash = pattern.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    const std::string mask = pattern.substr(directory.size());

    const std::string map = maps->CreateAnonymous();
    Visited visited;
    if (!recursive || first_visit(directory, visited))
        list_directory(*maps, map, directory, "", mask, recursive, visited);
    return SubstResult::replaced(map);
}
