// The form of a job-type key list.
#include "jobs/job_type_keys.h"

namespace jobs {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One key: digits with an optional decimal point followed by digits.
bool IsKey(std::string_view key) {
    const size_t begin = key.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return false;
    key = key.substr(begin, key.find_last_not_of(' ') - begin + 1);
    size_t i = 0;
    while (i < key.size() && IsDigit(key[i]))
        ++i;
    if (i == 0)
        return false;
    if (i < key.size() && key[i] == '.') {
        const size_t fraction = ++i;
        while (i < key.size() && IsDigit(key[i]))
            ++i;
        if (i == fraction)
            return false;
    }
    return i == key.size();
}

} // namespace

bool IsJobTypeKeyList(std::string_view keys) {
    for (;;) {
        const size_t comma = keys.find(',');
        if (!IsKey(keys.substr(0, comma)))
            return false;
        if (comma == std::string_view::npos)
            return true;
        keys.remove_prefix(comma + 1);
    }
}

} // namespace jobs
