#include "base/split_cmd_line.h"

#include "platform/os/module_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

std::string ExePath() {
    char path[300];
    return GetModuleFileNameA(nullptr, path, sizeof path) ? path : "";
}

TEST(SplitCmdLine, ArgumentsBehindTheExecutablePath) {
    const std::string exe = ExePath();
    ASSERT_FALSE(exe.empty());
    std::string upper = exe;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string backslashed = exe;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

    struct Case {
        std::string text;
        std::vector<std::string> args; // behind argument 0
        std::string rest;              // the argument text kept in the command line
    };
    const Case kCases[] = {
        {"", {}, ""},
        {" \t ", {}, ""},
        {"-u user", {"-u", "user"}, "-u user"},
        {"\"a b\" c", {"a b", "c"}, "\"a b\" c"},
        {"  one 'two three' (x y) \"four\"",
         {"one", "two three", "(x y)", "four"},
         "one 'two three' (x y) \"four\""},
        {"\"" + exe + "\" -x y", {"-x", "y"}, "-x y"},
        {exe + " -x", {"-x"}, "-x"},
        {exe, {}, ""},
        {upper + "   -x", {"-x"}, "-x"},
        {"\"" + backslashed + "\"\t-x", {"-x"}, "-x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("text: [" + c.text + "]");
        SplitCmdLine split(c.text.c_str());
        ASSERT_EQ(split.GetArgc(), static_cast<int>(c.args.size()) + 1);
        char** argv = split.GetArgv();
        EXPECT_EQ(std::string(argv[0]), exe);
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(std::string(argv[i + 1]), c.args[i]);
        EXPECT_EQ(argv[split.GetArgc()], nullptr);
        EXPECT_EQ(std::string(split.GetExePath()), exe);
        const std::string command_line = "\"" + exe + "\"" + (c.rest.empty() ? "" : " " + c.rest);
        EXPECT_EQ(std::string(split.GetCommandLine()), command_line);
        EXPECT_EQ(std::string(split.GetArgStart()), c.rest);
    }
}

TEST(SplitCmdLine, EmptyUntilSplitAndAfterClear) {
    SplitCmdLine split;
    EXPECT_EQ(split.GetArgc(), 0);
    EXPECT_EQ(split.GetArgv(), nullptr);
    EXPECT_EQ(split.GetCommandLine(), nullptr);

    split.Split("a b c");
    EXPECT_EQ(split.GetArgc(), 4);
    split.Split("d");
    ASSERT_EQ(split.GetArgc(), 2);
    EXPECT_STREQ(split.GetArgv()[1], "d");

    split.Clear();
    EXPECT_EQ(split.GetArgc(), 0);
    EXPECT_EQ(split.GetArgv(), nullptr);
    EXPECT_EQ(split.GetExePath(), nullptr);
    EXPECT_EQ(split.GetArgStart(), nullptr);
}

TEST(SplitCmdLine, DenseArgumentsFitTheVector) {
    // One-character arguments with one blank between them: the most the text can hold.
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "x ";
    text += "y";
    SplitCmdLine split(text.c_str());
    ASSERT_EQ(split.GetArgc(), 502);
    EXPECT_STREQ(split.GetArgv()[501], "y");
    EXPECT_EQ(split.GetArgv()[502], nullptr);
}

} // namespace
