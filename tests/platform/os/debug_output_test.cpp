#include "platform/os/debug_output.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// What OutputDebugStringA writes to standard error with the variable set to value (null: unset).
std::string StderrOf(const char* value, const char* text) {
    if (value)
        setenv("VANTREL_DEBUG_OUTPUT", value, 1);
    else
        unsetenv("VANTREL_DEBUG_OUTPUT");
    const int saved = dup(STDERR_FILENO);
    const int file = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    OutputDebugStringA(text);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return testsupport::ReadFile("stderr.txt");
}

TEST(DebugOutput, WritesToStderrOnlyWhenTheVariableIsSet) {
    struct Case {
        const char* value;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"1", "Error:80004005.\n", "Error:80004005.\n"},
        {"yes", "no newline added", "no newline added"},
        {"1", nullptr, ""},
        {"", "hidden", ""},
        {nullptr, "hidden", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "value=" << (c.value ? c.value : "(unset)"));
        EXPECT_EQ(StderrOf(c.value, c.text), c.want);
    }
}

} // namespace
