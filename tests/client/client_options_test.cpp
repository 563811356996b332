/*
 * Checks how the words of a command line become client options or are refused with an error text.
 * The tests call ParseClientOptions directly, so no process or database is involved. Accepted
 * lines are compared by their fields or their command, refused ones by a part of the error text,
 * which leaves the wording around it free to change. The tables are walked by loops, and the
 * failure messages there carry the words of the row, since a line number alone would not tell
 * which row failed.
 */
#include "client/client_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The brackets keep empty words and words with blanks apart in a failure message: {"call", ""}
// shows as "[call][]".
std::string Words(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += "[" + word + "]";
    return text;
}

TEST(ClientOptionsTest, ReadsCommandsArgumentsAndOptionsInAnyOrder) {
    // Options stand before, between and after the folder and the condition, and the condition
    // holds a blank inside one word. The second "--limit" has the value "x", which would be
    // refused as an option, so the line parses only if "--" really ends the options.
    const ParsedClientOptions select = ParseClientOptions(
        {"--user", "demo", "select", "ELEMENT", "--limit", "5", "NAME='a b'", "--dir", "/x",
         "--module", "m.so", "--password-stdin", "--", "-web", "--limit", "x"});
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(select.options) << select.error;
    const ClientOptions& o = *select.options;
    EXPECT_EQ(o.command, ClientCommand::kSelect);
    EXPECT_EQ(o.user.value_or(""), "demo");
    EXPECT_EQ(o.folder, "ELEMENT");
    EXPECT_EQ(o.condition.value_or(""), "NAME='a b'");
    EXPECT_EQ(o.limit, 5);
    EXPECT_EQ(o.dir.value_or(""), "/x");
    EXPECT_EQ(o.module.value_or(""), "m.so");
    EXPECT_TRUE(o.passwordStdin);
    EXPECT_FALSE(o.autoLogin);
    EXPECT_EQ(o.startOptions, (std::vector<std::string>{"-web", "--limit", "x"}))
        << "after \"--\" every word is a start option";

    const ParsedClientOptions plain = ParseClientOptions({"select", "VTL_LOG"});
    ASSERT_TRUE(plain.options);
    // 20 is the limit when none is given, and a missing condition stays an empty optional instead
    // of becoming an empty text.
    EXPECT_EQ(plain.options->limit, 20);
    EXPECT_FALSE(plain.options->condition);

    struct Case {
        std::vector<std::string> words;
        ClientCommand command;
    };
    // "--help" wins even after another command. 2147483647 is the highest limit taken, the largest
    // signed 32-bit number; the refusals below hold the one above it.
    const Case kCommands[] = {
        {{"login"}, ClientCommand::kLogin},
        {{"--auto", "login"}, ClientCommand::kLogin},
        {{"passwd"}, ClientCommand::kPasswd},
        {{"register"}, ClientCommand::kRegister},
        {{"unregister"}, ClientCommand::kUnregister},
        {{"--help"}, ClientCommand::kHelp},
        {{"login", "--help"}, ClientCommand::kHelp},
        {{"select", "--limit", "2147483647", "F"}, ClientCommand::kSelect},
    };
    for (const Case& c : kCommands) {
        const ParsedClientOptions parsed = ParseClientOptions(c.words);
        ASSERT_TRUE(parsed.options) << Words(c.words) << ": " << parsed.error;
        EXPECT_EQ(parsed.options->command, c.command) << Words(c.words);
    }
}

// Once the function name of a call is read, the next word is its argument even if it looks like an
// option: "call ___F --help" stays a call with the argument "--help". Only "--" keeps its meaning
// there and passes the rest on as start options. The client's own options therefore have to come
// before these commands.
TEST(ClientOptionsTest, CallAndShellTakeTheirWordsAsTheyAre) {
    struct Case {
        std::vector<std::string> words;
        ClientCommand command;
        const char* key; // "" for none
        const char* function;
        const char* argument; // null for none
        std::vector<std::string> startOptions;
    };
    const Case kCases[] = {
        {{"--key", "1001", "call", "___Return_1", "-x"},
         ClientCommand::kCall,
         "1001",
         "___Return_1",
         "-x",
         {}},
        {{"call", "___Return_1"}, ClientCommand::kCall, "", "___Return_1", nullptr, {}},
        {{"call", "___F", "--help"}, ClientCommand::kCall, "", "___F", "--help", {}},
        {{"call", "-f", "--user"}, ClientCommand::kCall, "", "-f", "--user", {}},
        {{"--user", "demo", "call", "F", "a b", "--", "-web"},
         ClientCommand::kCall,
         "",
         "F",
         "a b",
         {"-web"}},
        {{"shell", "___ErrLog(a); ___Return_1"},
         ClientCommand::kShell,
         "",
         "",
         "___ErrLog(a); ___Return_1",
         {}},
        {{"--key", "x", "shell", "-v"}, ClientCommand::kShell, "x", "", "-v", {}},
        {{"shell"}, ClientCommand::kShell, "", "", nullptr, {}},
    };
    for (const Case& c : kCases) {
        const ParsedClientOptions parsed = ParseClientOptions(c.words);
        ASSERT_TRUE(parsed.options) << Words(c.words) << ": " << parsed.error;
        const ClientOptions& o = *parsed.options;
        EXPECT_EQ(o.command, c.command) << Words(c.words);
        EXPECT_EQ(o.key.value_or(""), c.key) << Words(c.words);
        EXPECT_EQ(o.function, c.function) << Words(c.words);
        // Presence is compared first, so that a missing argument is told from an empty one and a
        // null never reaches the text comparison.
        EXPECT_EQ(o.argument.has_value(), c.argument != nullptr) << Words(c.words);
        if (c.argument != nullptr) {
            EXPECT_EQ(o.argument.value_or(""), c.argument) << Words(c.words);
        }
        EXPECT_EQ(o.startOptions, c.startOptions) << Words(c.words);
    }
}

TEST(ClientOptionsTest, RefusesWhatMakesNoValidCall) {
    struct Case {
        std::vector<std::string> words;
        const char* error; // a part of the error text
    };
    // The limits cover zero, a negative number, trailing letters, one above the 32-bit range and a
    // number too long even for 64 bits. "--key 5 login" names the option before the command, so
    // whether the two fit can be decided only once the command is known.
    const Case kCases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--verbose", "login"}, "unknown option \"--verbose\""},
        {{"--password", "login"}, "unknown option \"--password\""},
        {{"login", "--user"}, "--user needs a value"},
        {{"login", "--user", ""}, "--user needs a value"},
        {{"login", "extra"}, "too many arguments"},
        {{"select"}, "select needs a folder"},
        {{"select", "F", "C", "more"}, "too many arguments"},
        {{"select", "F", "--limit", "0"}, "--limit needs a positive number"},
        {{"select", "F", "--limit", "-3"}, "--limit needs a positive number"},
        {{"select", "F", "--limit", "12x"}, "--limit needs a positive number"},
        {{"select", "F", "--limit", "2147483648"}, "--limit needs a positive number"},
        {{"select", "F", "--limit", "99999999999999999999"}, "--limit needs a positive number"},
        {{"login", "--limit", "3"}, "--limit belongs to select"},
        {{"--auto", "--password-stdin", "login"}, "--auto"},
        {{"--auto", "passwd"}, "--auto"},
        {{"call"}, "call needs a function name"},
        {{"call", ""}, "call needs a function name"},
        {{"call", "F", "a", "b"}, "too many arguments"},
        {{"shell", "a", "b"}, "too many arguments"},
        {{"call", "F", "a", "--key", "1"}, "too many arguments"},
        {{"--key"}, "--key needs a value"},
        {{"--key", "", "call", "F"}, "--key needs a value"},
        {{"--key", "5", "login"}, "--key belongs to call and shell"},
        {{"--key", "5", "select", "F"}, "--key belongs to call and shell"},
    };
    for (const Case& c : kCases) {
        const ParsedClientOptions parsed = ParseClientOptions(c.words);
        // Not fatal, so one accepted row does not hide the result of the rows after it.
        EXPECT_FALSE(parsed.options) << Words(c.words);
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << Words(c.words) << ": " << parsed.error;
    }
}

} // namespace
