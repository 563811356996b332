// The grammar of shell lines: commands, the command word, and the split of a function call.
#include "functions/shell/shell_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the line by value because the splitter wants a writable buffer; the copy lives until the
// last command has been stored. A null from Next() ends the list.
std::vector<std::string> Commands(std::string line) {
    std::vector<std::string> commands;
    ShellLineCommands split(line.data());
    while (const char* command = split.Next())
        commands.push_back(command);
    return commands;
}

TEST(ShellLine, SplitsAtSemicolonsOutsideParentheses) {
    using List = std::vector<std::string>;
    struct Case {
        const char* line;
        List want;
    };
    // Blanks in front of a command are dropped, those behind it stay: "a b ; c(d) ;e" gives "a b
    // ", "c(d) " and "e". Empty and blank commands are left out and not returned as "".
    const Case kCases[] = {
        {"", {}},
        {" ; ;\t;\n ", {}},
        {"a", {"a"}},
        {"a b ; c(d) ;e", {"a b ", "c(d) ", "e"}},
        {";;  a;;;b;", {"a", "b"}},
        {"f(a;b) x; g", {"f(a;b) x", "g"}},
        {"f(a(b;c)d;e);g", {"f(a(b;c)d;e)", "g"}},
        // Quotes do not protect a ";".
        {"wr(\"a;b\")", {"wr(\"a;b\")"}},
        {"echo \"a;b\"", {"echo \"a", "b\""}},
        // A "(" without its ")" is an ordinary character; a matched group inside it still holds.
        {"f(a;b", {"f(a", "b"}},
        {"f(x(y;z);w", {"f(x(y;z)", "w"}},
        {"a);b", {"a)", "b"}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Commands(c.line), c.want) << c.line;
    EXPECT_EQ(ShellLineCommands(nullptr).Next(), nullptr);
}

TEST(ShellLine, TakesThousandsOfCommandsAndDeepNestingWithoutRecursion) {
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "c" + std::to_string(i) + ";";
    // The line ends in ";", which adds no empty command: the count is exactly 20000.
    const std::vector<std::string> commands = Commands(many);
    ASSERT_EQ(commands.size(), 20000u);
    EXPECT_EQ(commands.back(), "c19999");

    // The only ";" of this command lies 200000 levels deep and must not split it. A splitter that
    // called itself for each "(" could run out of stack here.
    const std::string deep = "f" + std::string(200000, '(') + ";" + std::string(200000, ')');
    EXPECT_EQ(Commands(deep + ";g"), (std::vector<std::string>{deep, "g"}));
    // Unmatched, the same parentheses split.
    const std::string open(200000, '(');
    EXPECT_EQ(Commands(open + ";" + open).size(), 2u);
}

TEST(ShellLine, TheCommandWordEndsAtWhiteSpaceOrParenthesis) {
    struct Case {
        const char* command;
        std::size_t want;
    };
    // Dots and slashes belong to the word, so "a.b/c d" gives 5 and a path stays whole. A ";" ends
    // it too: "w;x" gives 1.
    const Case kCases[] = {
        {"", 0},          {"word", 4},      {"word arg", 4}, {"word(arg)", 4}, {"word\targ", 4},
        {"word\narg", 4}, {"word\rarg", 4}, {"(x)", 0},      {"a.b/c d", 5},   {"w;x", 1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(shell_word_length(c.command), c.want) << c.command;
}

TEST(ShellLine, SplitsAFunctionCallIntoArgumentAndRest) {
    struct Case {
        const char* command;
        const char* argument;
        const char* rest; // null: none
    };
    // A null rest means that no closed parenthesis was found, an empty one that nothing follows
    // it: "___F" against "___F()". In "___F(a(b)" the outer "(" has no partner, so the argument
    // runs to the end of the text. A ")" inside quotes closes as well.
    const Case kCases[] = {
        {"___F", "", nullptr},
        {"___F   ", "", nullptr},
        {"___F a b  c ", "a b  c ", nullptr},
        {"___F(a b) and more", "a b", " and more"},
        {"___F  ( a (b) c )x", " a (b) c ", "x"},
        {"___F()", "", ""},
        {"___F(a(b)", "a(b)", nullptr},
        {"___F(\"a)\" b)", "\"a", "\" b)"},
    };
    for (const Case& c : kCases) {
        // The call is split in a writable copy, which has to live until both parts have been
        // compared.
        std::string command = c.command;
        const ShellCallParts parts = shell_splitcall(command.data(), shell_word_length(c.command));
        EXPECT_STREQ(parts.argument, c.argument) << c.command;
        if (c.rest == nullptr)
            EXPECT_EQ(parts.rest, nullptr) << c.command;
        else
            EXPECT_STREQ(parts.rest, c.rest) << c.command;
    }
}

} // namespace
