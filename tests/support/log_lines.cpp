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

std::vector<std::string> LoggedTexts(int code) {
    const std::string log = ReadFile("errlog.err");
    char tag[16];
    std::snprintf(tag, sizeof tag, ":(%05d)", code);
    const std::string mark = tag;
    std::vector<std::string> lines;
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        lines.push_back(log.substr(start, log.find(", errno=", start) - start));
    }
    return lines;
}

} // namespace testsupport
