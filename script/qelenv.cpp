#include "script/qelenv.h"

#include "base/number_text.h"
#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

int QELENV::exec(const char* statement) {
    if (empty(statement))
        return 1;
    std::string expanded;
    const char* text = statement;
    if (std::strchr(statement, m_marker) != nullptr) {
        expanded = expand(statement);
        if (empty(expanded.c_str()))
            return 1;
        text = expanded.c_str();
    }
    const std::optional<std::string> result = EnvDic::statement(text);
    if (!result)
        return 1;
    static constexpr char kTestVariable[] = "_QEL_TEST_=";
    if (strncasecmp(result->c_str(), kTestVariable, sizeof kTestVariable - 1) == 0)
        m_testLevel.store(bounded_atoi(result->c_str() + sizeof kTestVariable - 1));
    return 0;
}

int QELENV::execUnquoted(const char* statement) {
    if (empty(statement))
        return -1;
    std::string copy = statement;
    const std::size_t equals = copy.find('=');
    if (equals != std::string::npos && !empty(copy.c_str() + equals + 1)) {
        const std::string value = unquote(copy.data() + equals + 1);
        copy.resize(equals + 1);
        copy += value;
    }
    return exec(copy.c_str());
}

int QELENV::execFile(FILE* stream) {
    if (stream == nullptr)
        return 0;
    const auto run = [this](std::string& line) {
        rtrim(line.data(), line.c_str());
        if (!empty(line.c_str()))
            exec(line.c_str());
        line.clear();
    };
    // Lines are read whole, however long, so that a long value is never cut into statements.
    std::string line;
    char buffer[8192];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
        line += buffer;
        if ((!line.empty() && line.back() == '\n') || std::feof(stream))
            run(line);
    }
    if (!line.empty())
        run(line);
    return 0;
}
