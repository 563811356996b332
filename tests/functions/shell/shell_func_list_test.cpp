// The ___Shell command table: lookup by syntax and name, arguments of a command, the listing.
#include "functions/shell/shell_func_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Command : public CShellFunc {
public:
    Command(CShellFuncList* list, const char* name, bool parenthesis, int result)
        : CShellFunc(list, name, parenthesis), m_result(result) {}
    int Execute(const char* command) override {
        ran = command;
        return m_result;
    }
    std::string ran;

private:
    int m_result;
};

class ShellFuncListTest : public testing::Test {
protected:
    ShellFuncListTest() {
        m_set = Add("set", false, 3);
        m_wr = Add("WR", true, 4);
        m_rmOld = Add("rm_old", true, 5);
    }
    Command* Add(const char* name, bool parenthesis, int result) {
        auto command = std::make_unique<Command>(&m_list, name, parenthesis, result);
        Command* added = command.get();
        EXPECT_EQ(m_list.Add(std::move(command)), 0);
        return added;
    }

    CShellFuncList m_list{nullptr};
    Command* m_set;
    Command* m_wr;
    Command* m_rmOld;
};

TEST_F(ShellFuncListTest, FindsByNameAndSyntaxWithoutRegardToCase) {
    struct Case {
        const char* command;
        const Command* want;
    };
    const Case kCases[] = {
        {"set x=1", m_set},  {"  SeT x=1", m_set},
        {"set", m_set},      {"set(x)", nullptr}, // "set" is no parenthesis command
        {"wr(\"a\")", m_wr}, {"Wr (a) b", m_wr},
        {"wr a", nullptr}, // a parenthesis command written with a blank and arguments
        {"wr", nullptr},     {"RM_OLD(x)", m_rmOld},
        {"rmx(x)", nullptr}, {"sets x", nullptr},
        {"set.x", m_set}, // the tokenizer's first token is the name
        {"", nullptr},       {"   ", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(m_list.Find(c.command), c.want) << (c.command ? c.command : "(null)");
    EXPECT_STREQ(m_wr->GetName(), "wr");
    EXPECT_EQ(m_wr->GetNameLength(), 2);
    // Without a session a text id stands for itself.
    EXPECT_EQ(m_wr->GetUser(), nullptr);
    EXPECT_EQ(m_wr->GetText("VTL4557"), "VTL4557");
}

TEST_F(ShellFuncListTest, ExecutesTheFoundCommandWithTheWholeText) {
    EXPECT_EQ(m_list.Execute(" WR(a) b"), 4);
    EXPECT_EQ(m_wr->ran, " WR(a) b");
    EXPECT_EQ(m_list.Execute("nothing(a)"), CShellFuncList::kNoCommand);
    EXPECT_EQ(m_list.Execute(""), 99);
    // A command of the same name and syntax takes the place of the one before.
    Command* second = Add("wr", true, 8);
    EXPECT_EQ(m_list.Execute("wr(a)"), 8);
    EXPECT_EQ(second->ran, "wr(a)");
    EXPECT_EQ(m_list.Add(nullptr), -1);
}

TEST_F(ShellFuncListTest, GetArgumentsOfBothSyntaxes) {
    struct Case {
        const Command* command;
        const char* text;
        std::optional<std::string> arguments;
        const char* rest; // the text at the returned position
    };
    const Case kCases[] = {
        {m_set, "  set x=1", std::nullopt, " x=1"},
        {m_wr, "wr( a b )tail", "a b", "tail"},
        {m_wr, " wr  ((a) (b)) x", "(a) (b)", " x"},
        {m_wr, "wr(   )x", std::nullopt, "x"},
        {m_wr, "wr()", std::nullopt, ""},
        {m_wr, "wr(a", std::nullopt, "(a"},
        {m_wr, "wr a)", std::nullopt, " a)"},
        {m_wr, "w", std::nullopt, ""},
    };
    for (const Case& c : kCases) {
        std::optional<std::string> arguments = "left over";
        const char* rest = c.command->GetArguments(c.text, arguments);
        if (c.command->HasParenSyntax()) {
            EXPECT_EQ(arguments, c.arguments) << c.text;
        }
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST_F(ShellFuncListTest, PrintsWordCommandsFirstInNameOrder) {
    Add("", true, 0);
    Add("cat", true, 0);
    EXPECT_EQ(m_list.Print(nullptr), -1);
    EXPECT_EQ(m_list.DumpToFile("no/such/folder/list.txt"), -1);
    ASSERT_EQ(m_list.DumpToFile("list.txt"), 0);
    // The table holds the system's commands besides the test's own: the word command "set"
    // comes first, then the parenthesis commands in byte order of their names, "???" for the
    // one without a name.
    const std::string listing = testsupport::ReadFile("list.txt");
    const std::string head = "\nList of ___Shell - Functions\nset ...\n???\n";
    ASSERT_EQ(listing.compare(0, head.size(), head), 0) << listing;
    std::vector<std::string> names;
    for (std::size_t from = head.size(); from < listing.size();) {
        const std::size_t end = listing.find("(...)\n", from);
        ASSERT_NE(end, std::string::npos) << listing.substr(from);
        names.push_back(listing.substr(from, end - from));
        from = end + 6;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << listing;
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << listing;
    for (const char* name : {"cat", "rm_old", "wr", "zip"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
