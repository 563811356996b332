#include "support/log_lines.h"

#include "support/temp_dir.h"

#include <cstdio>

namespace testsupport {

int LinesWithCode(const std::string& file, int code) {
    const std::string log = ReadFile(file);
    char tag[16];
    std::snprintf(tag, sizeof tag, "(%05d)", code);
    int count = 0;
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ++count;
    return count;
}

} // namespace testsupport
