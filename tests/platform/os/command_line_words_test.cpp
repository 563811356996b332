#include "platform/os/command_line_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLineWords, SplitsAtWhiteSpaceOutsideDoubleQuotes) {
    struct Case {
        const char* line;
        Words want;
    };
    const Case kCases[] = {
        {nullptr, {}},
        {"", {}},
        {" \t\r\n", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb\nc  ", {"prog", "a", "b", "c"}},
        {"\"/opt/my tools/prog\" \"two words\" x", {"/opt/my tools/prog", "two words", "x"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        {"prog 'single quotes' stay", {"prog", "'single", "quotes'", "stay"}},
        {"prog a;b > out | c $(HOME)", {"prog", "a;b", ">", "out", "|", "c", "$(HOME)"}},
        // An unclosed quote takes the rest of the line.
        {"prog \"rest of  line", {"prog", "rest of  line"}},
        {"\"", {""}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(platform::os::CommandLineWords(c.line), c.want) << (c.line ? c.line : "(null)");
}

} // namespace
