#include "support/log_lines.h"

#include "support/temp_dir.h"

#include <cstdio>
#include <sstream>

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

std::vector<std::string> LogMessages(int code) {
    char tag[16];
    std::snprintf(tag, sizeof tag, ":(%05d)", code);
    std::vector<std::string> messages;
    std::istringstream lines(ReadFile("errlog.err"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(tag);
        if (at == std::string::npos)
            continue;
        std::string message = line.substr(at + std::string(tag).size());
        const std::size_t end = message.rfind(", errno=");
        messages.push_back(end == std::string::npos ? message : message.substr(0, end));
    }
    return messages;
}

} // namespace testsupport
