#include "base/file_search.h"

#include "platform/os/path_search.h"

#include <cstring>
#include <string>

char* f_search(char* result, const char* name, const char* first_list, const char* second_list,
               int size) {
    if (!result || !name || size < 1)
        return nullptr;
    const std::string found = platform::os::SearchAlongLists(name, first_list, second_list,
                                                             static_cast<std::size_t>(size) - 1);
    if (found.empty())
        return nullptr;
    std::memcpy(result, found.c_str(), found.size() + 1);
    return result;
}
