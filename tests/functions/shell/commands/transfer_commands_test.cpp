// The shell commands that copy and move files: cp, mv, cpext, mvext, cpwild and mvwild, with
// their log codes 4715 to 4720.
#include "command_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

using shelltest::CommandTest;
using shelltest::Lines;

namespace fs = std::filesystem;

struct Content {
    const char* path;
    const char* text; // "" for a path that must not exist
};

struct Case {
    const char* line;
    int want;
    std::vector<Content> files; // files afterwards
    int code;                   // the code the command logs with
    Lines log;                  // its lines
};

class TransferTest : public CommandTest {
protected:
    void Check(const Case& c) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        for (const Content& file : c.files) {
            if (*file.text == '\0')
                EXPECT_FALSE(Exists(file.path)) << c.line << ": " << file.path;
            else
                EXPECT_EQ(Read(file.path), file.text) << c.line << ": " << file.path;
        }
        EXPECT_EQ(Log(c.code), c.log) << c.line;
    }
};

TEST_F(TransferTest, CpAndMvWithFlags) {
    Write("a.txt", "A");
    Write("b.txt", "B");
    fs::create_directory("dir");
    const Case kCases[] = {
        {"cp(a.txt c.txt)", 0, {{"c.txt", "A"}, {"a.txt", "A"}}, 4715, {}},
        // Flag 1 keeps an existing target; without one it copies.
        {"cp(a.txt b.txt 1)", 0, {{"b.txt", "B"}}, 4715, {}},
        {"cp(a.txt \"new one.txt\" 1)", 0, {{"new one.txt", "A"}}, 4715, {}},
        {"cp(a.txt b.txt no-number)", 0, {{"b.txt", "A"}}, 4715, {}},
        {"cp(a.txt dir\\d.txt)", 0, {{"dir/d.txt", "A"}}, 4715, {}},
        // Onto itself: the copy's answer, the file intact.
        {"cp(a.txt ./a.txt)", -1, {{"a.txt", "A"}}, 4715, {}},
        {"cp(missing.txt e.txt)", ENOENT, {{"e.txt", ""}}, 4715, {}},
        {"cp(missing.txt e.txt 3)",
         ENOENT,
         {{"e.txt", ""}},
         4715,
         {"cp(\"missing.txt\" \"e.txt\") -> 2"}},
        {"cp(a.txt no/such/e.txt 2)", ENOENT, {}, 4715, {"cp(\"a.txt\" \"no/such/e.txt\") -> 2"}},
        {"mv(c.txt m.txt)", 0, {{"c.txt", ""}, {"m.txt", "A"}}, 4718, {}},
        {"mv(m.txt m.txt)", 0, {{"m.txt", "A"}}, 4718, {}},
        {"mv(m.txt b.txt 1)", 0, {{"m.txt", "A"}, {"b.txt", "A"}}, 4718, {}},
        {"mv(m.txt dir/m.txt 1)", 0, {{"m.txt", ""}, {"dir/m.txt", "A"}}, 4718, {}},
        {"mv(missing.txt x.txt 2)", -1, {}, 4718, {"mv(\"missing.txt\" \"x.txt\") -> -1"}},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST_F(TransferTest, CpextMvextCpwildAndMvwild) {
    Write("x/doc.dwg", "dwg");
    Write("x/doc.bak", "bak");
    Write("l/a.log", "a");
    Write("l/b.log", "b");
    Write("l/c.txt", "c");
    Write("file.txt", "f");
    const Case kCases[] = {
        {"cpext(x/doc.dwg y/new.dwg)",
         0,
         {{"y/new.dwg", "dwg"}, {"y/new.bak", "bak"}, {"x/doc.dwg", "dwg"}},
         4716,
         {}},
        {"cpext(x/none.dwg y/n.dwg)", -1, {}, 4716, {"cpext(\"x/none.dwg\" \"y/n.dwg\") -> -1"}},
        {"mvext(x\\doc.dwg z/moved.dwg)",
         0,
         {{"z/moved.dwg", "dwg"}, {"z/moved.bak", "bak"}, {"x/doc.dwg", ""}, {"x/doc.bak", ""}},
         4719,
         {}},
        {"mvext(x/doc.dwg z/again.dwg)", -1, {{"z/again.dwg", ""}}, 4719, {}},
        {"cpwild(l/*.log t)", -3, {{"t", ""}}, 4717, {"cpwild(\"l/*.log\" \"t\") -> -3"}},
        {"cpwild(l/*.log file.txt)",
         -4,
         {{"file.txt", "f"}},
         4717,
         {"cpwild(\"l/*.log\" \"file.txt\") -> -4"}},
        {"cpwild(l/*.log y)", 0, {{"y/a.log", "a"}, {"y/b.log", "b"}, {"y/c.txt", ""}}, 4717, {}},
        {"mvwild(l/*.log z)", 0, {{"z/a.log", "a"}, {"l/a.log", ""}, {"l/c.txt", "c"}}, 4720, {}},
        {"mvwild(l/*.log z)", -1, {}, 4720, {}},
    };
    for (const Case& c : kCases)
        Check(c);
}

// Each command's lines for no arguments and for a missing word, under its own code.
TEST_F(TransferTest, MissingArgumentsAreLoggedWithTheCommandsCode) {
    const struct {
        const char* name;
        int code;
    } kCommands[] = {{"cp", 4715}, {"cpext", 4716}, {"cpwild", 4717},
                     {"mv", 4718}, {"mvext", 4719}, {"mvwild", 4720}};
    for (const auto& command : kCommands) {
        const std::string name = command.name;
        const std::string missing =
            "___Shell: \"" + name + "(...\" missing ')' or missing arguments";
        const Case kCases[] = {
            {"()", -1, {}, command.code, {missing}},
            {"(a b", -1, {}, command.code, {missing}},
            {"(only)", -1, {}, command.code, {name + "(\"only\" \"(null)\")"}},
            {"(\"\" target)", -1, {}, command.code, {name + "(\"\" \"target\")"}},
        };
        for (const Case& c : kCases)
            Check({(name + c.line).c_str(), c.want, c.files, c.code, c.log});
    }
}

} // namespace
