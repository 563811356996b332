/*
 * Picks the messages of one code out of the error log, in file order.
 */
#include "framework_support.h"

#include "support/temp_dir.h"

#include <cstdio>
#include <sstream>

namespace frameworktest {

std::vector<std::string> LogMessages(int code) {
    char tag[16];
    // Code 8000 gives ":(08000)"; the message starts right after it.
    std::snprintf(tag, sizeof tag, ":(%05d)", code);
    std::vector<std::string> messages;
    std::istringstream lines(testsupport::ReadFile("errlog.err"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(tag);
        if (at == std::string::npos)
            continue;
        std::string message = line.substr(at + std::string(tag).size());
        // Searched from the end, so an earlier ", errno=" stays part of the message.
        const std::size_t end = message.rfind(", errno=");
        messages.push_back(end == std::string::npos ? message : message.substr(0, end));
    }
    return messages;
}

} // namespace frameworktest
