// The shell command find: the matching lines of a text file in numbered variables.
#include "command_test.h"

#include "script/qelenv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using shelltest::CommandTest;
using shelltest::Lines;

using Variables = std::vector<std::pair<const char*, const char*>>;

class FindTest : public CommandTest {
protected:
    FindTest() {
        Write("f.txt", "alpha one\r\n"
                       "Beta two\r\n"
                       "beta \"three words\" (x y) \"\" four five six seven eight nine ten\r\n"
                       "alphabet $(USERID)\r\n"
                       "c:\\dir\\file\r\n");
    }
    std::string Variable(const char* name) const { return m_session->GetEnvString(name); }
};

TEST_F(FindTest, StoresTheMatchingLinesInEachMode) {
    struct Case {
        const char* line;
        int want;
        Variables variables; // their values afterwards
    };
    const Case kCases[] = {
        // The line as it stands, a reference in it included.
        {"find(f.txt alpha L)",
         2,
         {{"L0", "2"}, {"L1", "alpha one"}, {"L2", "alphabet $(USERID)"}}},
        {"find(f.txt beta M)",
         1,
         {{"M0", "1"},
          {"M1", "beta \"three words\" (x y) \"\" four "
                 "five six seven eight nine ten"}}},
        // Mode 2: the start without regard to case, "/" equal to "\".
        {"find(f.txt BETA N 2)", 2, {{"N0", "2"}, {"N1", "Beta two"}}},
        {"find(f.txt C:/DIR P 2)", 1, {{"P0", "1"}, {"P1", "c:\\dir\\file"}}},
        {"find(f.txt c:/dir O)", 0, {{"O0", "0"}}},
        // Mode 1: a wildcard pattern anywhere in the line, lower-case letters matching both.
        {"find(f.txt *eta* Q 1)", 2, {{"Q0", "2"}, {"Q1", "Beta two"}}},
        {"find(f.txt ETA R 1)", 0, {{"R0", "0"}}},
        {"find(f.txt t?o S 3)", 1, {{"S0", "1"}, {"S1", "Beta two"}}},
        {"find(f.txt no-such-line U)", 0, {{"U0", "0"}}},
        {"find(\"f.txt\" alpha L no-number)", 2, {{"L0", "2"}}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        for (const auto& [name, value] : c.variables)
            EXPECT_EQ(Variable(name), value) << c.line << ": " << name;
    }
    // The count replaces what the prefix with 0 held; the lines after it are left as they were.
    EXPECT_EQ(Run("find(f.txt alpha L 0)"), 2);
    EXPECT_EQ(Run("find(f.txt alphabet L 0)"), 1);
    EXPECT_EQ(Variable("L0"), "1");
    EXPECT_EQ(Variable("L1"), "alphabet $(USERID)");
    EXPECT_EQ(Variable("L2"), "alphabet $(USERID)");
}

TEST_F(FindTest, TemplatesInsertTheWordsOfTheLine) {
    struct Case {
        const char* line;
        int want;
        const char* first; // the value of V1 afterwards
    };
    const Case kCases[] = {
        {"find(f.txt alpha V) [$1|$2|$3]", 2, "[alpha|one|]"},
        {"find(f.txt beta V)$0", 1,
         "beta \"three words\" (x y) \"\" four five six seven eight nine ten"},
        // Quotes of a word of three or more characters go; nine words at most.
        {"find(f.txt beta V) $2/$3/$4/$9/$(9)", 1, "three words/(x y)/\"\"/eight/eight"},
        {"find(f.txt Beta V)  $(1:B)-$(2:B)-$(3:B)", 1, " BETA-TWO-"},
        // Other text, unfinished references among it, is copied.
        {"find(f.txt Beta V)\t$(x) $(USERID) $ $$1 $(12) $10 $(1:B", 1,
         "$(x) $(USERID) $ $Beta $(12) Beta0 $(1:B"},
        {"find(f.txt Beta V) $(1) $", 1, "Beta $"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        EXPECT_EQ(Variable("V1"), c.first) << c.line;
    }
}

TEST_F(FindTest, LinesAreReadInTextModePiecesAsTheyStand) {
    // A line of 1022 characters and CR LF is one piece; 1500 characters come in two.
    Write("g.txt", std::string(1022, 'x') + "\r\n" + std::string(1500, 'y') + "\n" +
                       std::string("nul\0after\r\n", 11) + "lone\rcr\r\n");
    EXPECT_EQ(Run("find(g.txt * G 1)"), 5);
    EXPECT_EQ(Variable("G1"), std::string(1022, 'x'));
    EXPECT_EQ(Variable("G2"), std::string(1023, 'y'));
    EXPECT_EQ(Variable("G3"), std::string(477, 'y'));
    EXPECT_EQ(Variable("G4"), "nul");
    EXPECT_EQ(Variable("G5"), "lone\rcr");
    EXPECT_EQ(Run("find(g.txt y H) $1-$1"), 2);
    EXPECT_EQ(Variable("H1"), std::string(1023, 'y') + "-" + std::string(1023, 'y'));
}

TEST_F(FindTest, RefusedPrefixesStillGiveTheCount) {
    m_session->GetEnvironment().exec("readonly K0=ro");
    m_session->GetEnvironment().exec("readonly K2=ro");
    EXPECT_EQ(Run("find(f.txt alpha K)"), 2);
    EXPECT_EQ(Variable("K0"), "ro");
    EXPECT_EQ(Variable("K1"), "alpha one");
    EXPECT_EQ(Variable("K2"), "ro");
    // No variable name: nothing is stored under the prefix or any part of it.
    const int before = m_session->GetEnvironment().count();
    EXPECT_EQ(Run("find(f.txt alpha \"a b\")"), 2);
    EXPECT_EQ(m_session->GetEnvironment().count(), before);
}

TEST_F(FindTest, Errors) {
    std::filesystem::create_directory("dir");
    struct Case {
        const char* line;
        Lines log; // the lines logged with 3559
    };
    const Case kCases[] = {
        {"find()", {"Shell: find() kein Muster angegeben"}},
        {"find(f.txt", {"Shell: find() kein Muster angegeben"}},
        {"find(f.txt)", {"Shell: find() kein Muster angegeben"}},
        {"find(f.txt \"\" L)", {"Shell: find() kein Muster angegeben"}},
        {"find(f.txt alpha)", {"Shell: find() kein Symbol Prefix angegeben"}},
        {"find(missing.txt alpha E)", {"missing.txt : No such file or directory"}},
        {"find(dir alpha E)", {"dir : Is a directory"}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(c.line), -1) << c.line;
        EXPECT_EQ(Log(3559), c.log) << c.line;
    }
    EXPECT_EQ(Variable("E0"), "");
}

} // namespace
