/*
 * Checks how an environment replaces dollar references in a text: plain names, groups with format
 * letters and a default, character escapes, and double-parenthesis groups whose result is expanded
 * again. The fixture fills an environment with variables, and the tests compare expanded texts
 * with literal results. Problems appear as lines in errlog.err, so many tests count the lines of a
 * code before and after a call. The later tests feed self-referring, deeply nested or fast-growing
 * input, which must end within limits instead of exhausting time or memory.
 */
#include "script/locale_date_settings.h"
#include "script/qelenv.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Number of error-log lines with the code.
int logged(int code) {
    // Reads the file anew at each call. It may hold lines of earlier expansions, so callers
    // compare two readings.
    return testsupport::LinesWithCode("errlog.err", code);
}

// Each test gets its own fixture object, so variables put in one test don't reach the next.
class DollarExpansion : public testing::Test {
protected:
    void SetUp() override {
        // The settings live outside the fixture, and a test may leave others in force.
        script::set_locale_date_settings(script::LocaleDateSettings{});
        // put stores the dollars as they are: X holds the text $Y, which gives the re-expansion
        // cases their chain X, Y, Z, 1.
        for (const char* statement :
             {"A=abc", "BLANK=  ", "EMPTY=", "X=$Y", "Y=$Z", "Z=1", "P=C:\\dir\\file.txt",
              "W=a \"b c\" d", "I=9", "N=3.5", "D=20091231", "SHORT=1234", "T=093015",
              "STAMP=20091231093015", "ABC=q", "U8=\xc4x", "\xc4X=umlaut", "Q=a\"b\\c\td"})
            env.put(statement);
    }

    QELENV env;
};

// Letters apply from left to right, and a default after the minus sign steps in when the name is
// unset or the formatted value is empty. BLANK with t is trimmed to nothing and so yields none.
// The default is expanded and then formatted too: $(A)/b becomes abc/b, the bar turns the slash
// into a backslash and the plus adds one at the end.
TEST_F(DollarExpansion, References) {
    struct Case {
        const char* text;
        const char* want;
        int errors; // lines of code 4713 written
    };
    // In s1:1 the first number skips characters and the second limits the length, so abc gives b.
    // The v numbers pick words: W has three, v2 gives the second without its quotes, V2 keeps
    // them, and v2. runs on to the last word. In a double group the number limits the passes over
    // the result: X gives $Y after 1, $Z after 2, and 1 when the chain may run out. Oversized
    // numbers must not wrap around into small or negative ones.
    const Case kCases[] = {
        {"", "", 0},
        {"plain text", "plain text", 0},
        {"$$", "$", 0},
        {"cost: 5$", "cost: 5$", 0},
        {"$A", "abc", 0},
        {"$A.txt/$A", "abc.txt/abc", 0},
        {"$(A)x$(A)", "abcxabc", 0},
        {"$( A )", "abc", 0},
        {"$(UNSET)", "", 1},
        {"$UNSET.", ".", 1},
        {"$(UNSET:-x)", "x", 0},
        {"$(A:-x)", "abc", 0},
        {"$(EMPTY)", "", 0},
        {"$(BLANK:t-none)", "none", 0},
        {"$(UNSET:t-  padded )", "padded", 0},
        {"$(UNSET:P-x)", "", 1},
        {"$(UNSET:|+-$(A)/b)", "abc\\b\\", 0},
        {"$(UNSET:-$(UNSET2:-deep))", "deep", 0},
        {"$(A:A)", "ABC", 0},
        {"$(A:s1)", "bc", 0},
        {"$(A:s1:1)", "b", 0},
        {"$(A:s1.1)", "b", 0},
        {"$(A:s5)", "", 0},
        {"$(A:s1:-1)", "", 0},
        {"$(A:s99999999999999999999)", "", 0},
        {"$(A:z)", "abc", 0},
        {"$(A:A ;x)", "ABC", 0},
        {"$(A:A e)", "", 0},
        {"$(\\x41)", "A", 0},
        {"$(\\x4)", "\x04", 0},
        {"$(\\x00)", "", 0},
        {"$(\\xe4)", "\xe4", 0},
        {"$(\\x)", "", 0},
        {"$(\\q)", "", 0},
        {"$( \\t)", "\t", 0},
        {"$(\\n)$(\\r)$(\\f)$(\\\\)", "\n\r\f\\", 0},
        {"$-x", "$-x", 0},
        {"$(-x)", "(-x)", 0},
        {"$(A(b)", "abc(b)", 1}, // the outer group never closes: a bare name, then plain text
        {"$()", "", 0},
        {"$(  )", "", 0},
        {"$(())", "", 0},
        {"$((X))", "X", 0},
        {"$(($(X)))", "1", 0},
        {"$(($(X)) 1)", "$Y", 0},
        {"$(($(X)) 2)", "$Z", 0},
        {"$(($(X)) 99)", "1", 0},
        {"$(($(A)) :A)", "ABC", 0},
        {"$\xc4X", "umlaut", 0},
        {"$(U8:B)", "\xc4X", 0},
        {"$(P:p)", "C:\\dir\\", 0},
        {"$(P:f)", "file.txt", 0},
        {"$(P:F)", "file", 0},
        {"$(P:e)", "txt", 0},
        {"$(P:P)", "C:\\dir\\file", 0},
        {"$(P:/)", "C:/dir/file.txt", 0},
        {"$(P:p\\-)", "C:\\dir", 0},
        {"$(P:p/+)", "C:/dir/", 0},
        {"$(W:v2)", "b c", 0},
        {"$(W:V2)", "\"b c\"", 0},
        {"$(W:v0)", "3", 0},
        {"$(W:v2.)", "b c d", 0},
        {"$(W:v1.2)", "a b c", 0},
        {"$(W:v9)", "", 0},
        {"$(W:v99999999999)", "", 0},
        {"$(A:s1:99999999999)", "bc", 0},
        {"$((a) 99999999999999999999 :A)", "A", 0},
        {"$(W:v)", "a \"b c\" d", 0},
        {"$(I:++)", "10", 0},
        {"$(I:--)", "8", 0},
        {"$(N:n.2)", "3.50", 0},
        {"$(N:n08.2)", "00003.50", 0},
        {"$(N:n+.1)", "+3.5", 0},
        {"$(D:d6)", "091231", 0},
        {"$(D:d10)", "31.12.2009", 0},
        {"$(D:D8)", "31.12.09", 0},
        {"$(D:d)", "31.12.2009", 0},
        {"$(SHORT:d8)", "1234", 0},
        {"$(T:T8)", "09:30:15", 0},
        {"$(T:T5)", "09:30", 0},
        {"$(SHORT:TS)", "1234", 0},
        {"$(STAMP:TS)", "31.12.2009 09:30:15", 0},
        {"$(Q:Q)", "a\\\"b\\\\c\\td", 0},
    };
    // The requested width is held to 999 characters: 996 zeros and the three of 3.5.
    const std::string wide = std::string(996, '0') + "3.5";
    // Points into wide, which therefore has to outlive the vector that receives this case.
    const Case kWide = {"$(N:n099999999.1)", wide.c_str(), 0};
    std::vector<Case> cases(std::begin(kCases), std::end(kCases));
    cases.push_back(kWide);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = logged(4713);
        EXPECT_EQ(env.expand(c.text), c.want);
        EXPECT_EQ(logged(4713) - before, c.errors);
    }
}

// Without the closing parenthesis the letters lose their meaning: A is replaced by abc, and :s1
// stays as plain text. If no name follows directly, just the dollar is dropped.
TEST_F(DollarExpansion, MissingParenthesisIsLoggedAndReadAsName) {
    EXPECT_EQ(env.expand("<$(ABC x"), "<q x");
    EXPECT_EQ(env.expand("$( x"), "( x");
    EXPECT_EQ(env.expand("$((A) 2"), "(A) 2");
    EXPECT_EQ(env.expand("$(A:s1 and a text longer than thirty characters"),
              "abc:s1 and a text longer than thirty characters");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("missing closing parenthesis: \"(ABC x\""), std::string::npos) << log;
    // The message quotes the text from the parenthesis on, cut to 30 characters and three dots.
    EXPECT_NE(log.find("missing closing parenthesis: \"(A:s1 and a text longer than t...\""),
              std::string::npos)
        << log;
}

TEST_F(DollarExpansion, UnsetNameIsLoggedWithItsLength) {
    env.expand("$(NOPE)");
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("\"NOPE\" (4)"), std::string::npos);
}

// Both reference calls take the text after the dollar and return a pointer to the unread rest.
// expandRef appends to the output, expandRefTo replaces it. An empty text stands for a lone
// dollar, which is kept.
TEST_F(DollarExpansion, SingleReferences) {
    std::string out = "x";
    const char* text = "(A)rest";
    EXPECT_STREQ(env.expandRef(out, text), "rest");
    EXPECT_EQ(out, "xabc");
    EXPECT_STREQ(env.expandRefTo(out, "UNSET rest"), " rest");
    EXPECT_EQ(out, "");
    EXPECT_STREQ(env.expandRefTo(out, ""), "");
    EXPECT_EQ(out, "$");
    EXPECT_EQ(env.expandTo(out, "$A$A"), 0);
    EXPECT_EQ(out, "abcabc");
}

TEST_F(DollarExpansion, DatesFollowTheInjectedLocale) {
    struct Case {
        // 0 puts the month first, 1 the day and 2 the year; the unknown 7 falls back to the day.
        char order;
        char separator;
        // Decides the year for D without a number; d8 and d10 fix its length themselves.
        bool fourDigits;
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {'1', '.', true, "$(D:d10) $(D:d8) $(D:D) $(D:d6)",
         "31.12.2009 31.12.09 31.12.2009 091231"},
        {'1', '.', false, "$(D:D)", "31.12.09"},
        {'0', '/', true, "$(D:d10) $(D:d8)", "12/31/2009 12/31/09"},
        {'2', '-', true, "$(D:D10) $(D:D8)", "2009-12-31 09-12-31"},
        {'7', '.', true, "$(D:d10)", "31.12.2009"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        script::LocaleDateSettings settings;
        settings.order = c.order;
        settings.dateSeparator = c.separator;
        settings.fourDigitYear = c.fourDigits;
        script::set_locale_date_settings(settings);
        EXPECT_EQ(env.expand(c.text), c.want);
    }
}

TEST_F(DollarExpansion, DecimalCommaOfTheUserLocale) {
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (german == nullptr)
        GTEST_SKIP() << "no German locale installed";
    // Affects the calling thread alone. The value is then read with a decimal comma, while the
    // result keeps the point.
    const locale_t previous = uselocale(german);
    env.put("N=3,5");
    EXPECT_EQ(env.expand("$(N:n.2)"), "3.50");
    EXPECT_EQ(env.expand("$(N:n08.2)"), "00003.50");
    // The old locale must be back before the German one is freed, since freeing a locale in use is
    // undefined. The checks above use EXPECT, so a failure still gets here.
    uselocale(previous);
    freelocale(german);
}

TEST_F(DollarExpansion, ProgramAndShortPathLetters) {
    testsupport::TempDir dir;
    const std::string program = dir.file("my prog");
    // The file has to exist: its name contains a blank, and X finds the end of an unquoted program
    // name by looking for the file. A quoted name is taken as it stands, and an unquoted one that
    // isn't found leaves the whole value.
    testsupport::WriteFile(program, "");
    env.put(("CMD=" + program + " -a \"b c\"").c_str());
    env.put("QUOTED=\"C:\\Program Files\\x.exe\" -a");
    env.put("NONE=/no/such/program -a");
    env.put(("DIR=" + dir.path().string() + "//").c_str());
    env.put("MISSING=/no/such/dir/");
    EXPECT_EQ(env.expand("$(CMD:X)"), program);
    EXPECT_EQ(env.expand("$(QUOTED:X)"), "C:\\Program Files\\x.exe");
    EXPECT_EQ(env.expand("$(NONE:X)"), "/no/such/program -a");
    // S drops the trailing slashes of an existing directory and gives nothing for a missing one.
    EXPECT_EQ(env.expand("$(DIR:S)"), dir.path().string());
    EXPECT_EQ(env.expand("$(MISSING:S)"), "");
    EXPECT_EQ(env.expand("$(BLANK:S)"), "  ");

    // 200 words of 5 characters make 1000; X returns such a value unchanged and logs one line.
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "word ";
    env.put(("LONGCMD=" + words).c_str());
    const int before = logged(4719);
    EXPECT_EQ(env.expand("$(LONGCMD:X)"), words);
    EXPECT_EQ(logged(4719) - before, 1);
}

TEST_F(DollarExpansion, SelfReferringTextsEnd) {
    env.put("SELF=$(($(SELF)))");
    // Each pass turns one reference into four, so after n passes there would be 4 to the power n.
    env.put("GROW=$GROW$GROW$GROW$GROW");
    env.expand("$(($(SELF)))");
    const std::string grown = env.expand("$(($GROW))");
    // Just the bound of 128 MiB is checked, since the exact text depends on where expansion stops.
    EXPECT_LE(grown.size(), size_t{1} << 27);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("nested too deeply or too long"),
              std::string::npos);
}

TEST_F(DollarExpansion, BadInputNeverCrashes) {
    const char* const kTexts[] = {
        "$((((((((", "$(((A)", "$())))", "$(A:s", "$(A:n", "$(A:n.",           "$(A:v",
        "$(A:NL",    "$(A:d1", "$(A:T",  "$(\\",  "$(:)",  "$(\xff\xfe:\x80)", "$\x80\x81",
        "$(A:V1.)",  "$"};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        // The result is ignored; returning at all is the test.
        env.expand(text);
    }
    // Texts full of groups, closed or not (their cost is measured by bench/env_expand_bench).
    std::string unclosed;
    for (int i = 0; i < 20000; ++i)
        unclosed += "$(U:-";
    env.expand(unclosed.c_str());
    std::string closed;
    for (int i = 0; i < 20000; ++i)
        closed += "$(-";
    closed += std::string(20000, ')');
    // A minus sign can't start a name, so each group loses its dollar alone: 20000 times two
    // characters plus 20000 closing parentheses.
    EXPECT_EQ(env.expand(closed.c_str()).size(), 60000u);
}

TEST_F(DollarExpansion, NestedDefaultsStopAtTheirLimit) {
    // Depth 2 gives $(U:-$(U:-x)). U is unset, so each level has to expand its default to reach
    // the x.
    const auto nest = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "$(U:-";
        text += "x";
        return text + std::string(static_cast<size_t>(depth), ')');
    };
    EXPECT_EQ(env.expand(nest(50).c_str()), "x");
    const std::string deep = env.expand(nest(5000).c_str());
    EXPECT_NE(deep, "x");
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("nested too deeply or too long"),
              std::string::npos);
}

TEST_F(DollarExpansion, LettersFormatOnlyTheirOwnReference) {
    // Each value is formatted where it lands in the result: the text before it and the values of
    // earlier references stay as they are, and a changed variable is read anew by the next text.
    struct Case {
        const char* statement;
        const char* text;
        const char* want;
    };
    // In s2:5 the two leading blanks are skipped and five characters taken, giving Mixed. The
    // letters t/+ trim, turn the backslash into a slash and add one at the end. A minus directly
    // after the slash strips the final one instead, so ab/ becomes ab.
    const Case kCases[] = {
        {"V=  Mixed/Case\\x  ", "<$(V:t)|$(V:l)|$(V:r)>",
         "<Mixed/Case\\x|Mixed/Case\\x  |  Mixed/Case\\x>"},
        {"V=  Mixed/Case\\x  ", "$A$(V:tA)$(V:tb)$A", "abcMIXED/CASE\\Xmixed/case\\xabc"},
        {"V=  Mixed/Case\\x  ", "[$(V:s2:5)][$(V:s40)][$(V:t/+)]", "[Mixed][][Mixed/Case/x/]"},
        {"V=ab/", "$(V:/-)$(V:|+)", "abab\\"},
        {"V=a longer value than the one before", "x$(V:s2:6)x$(V:t)",
         "xlongerxa longer value than the one before"},
        {"V=", "x$(V:t)x$(V:t-dflt)x", "xxdfltx"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(env.put(c.statement), 0);
        EXPECT_EQ(env.expand(c.text), c.want);
    }
}

TEST_F(DollarExpansion, FormatLettersStopAtTheBudget) {
    // Q puts a backslash before each backslash, doubling them per letter: five letters would take
    // these 2^20 to 2^25, and forty are far beyond any memory.
    env.put(("BACKSLASHES=" + std::string(size_t{1} << 20, '\\')).c_str());
    const std::string doubling = std::string(40, 'Q');
    const std::string texts[] = {
        "$(P:" + doubling + ")",
        "[$(BACKSLASHES:QQQQQ)]",
        "$(UNSET:" + doubling + "-$P)",
        "$(($P) 1 :" + doubling + ")",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 30));
        const int before = logged(4713);
        // Longer than the two characters allowed below, so an exception fails that check as well.
        std::string out = "(thrown)";
        EXPECT_NO_THROW(out = env.expand(text.c_str()));
        // The refused reference yields nothing; two characters leave room for the brackets of the
        // second text.
        EXPECT_LE(out.size(), size_t{2});
        EXPECT_EQ(logged(4713) - before, 1);
        std::string ref;
        // Skips the dollar, because expandRef starts right after it.
        EXPECT_NO_THROW(env.expandRef(ref, text.c_str() + text.find('$') + 1));
        EXPECT_EQ(ref, "");
    }
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("nested too deeply or too long"),
              std::string::npos);
    // Within the budget the letters still apply in full.
    EXPECT_EQ(env.expand("$(P:QQQ)"),
              "C:" + std::string(8, '\\') + "dir" + std::string(8, '\\') + "file.txt");
}

TEST_F(DollarExpansion, EachKindOfProblemIsLoggedOncePerExpansion) {
    // Each pass of the re-expansion doubles the references to an unset name or to an unclosed
    // group: sixteen passes would log each of them tens of thousands of times.
    struct Case {
        const char* statement;
        const char* text;
        int lines;
    };
    const Case kCases[] = {
        {"L=$$(NOPE)$$L$$L", "$(($L))", 1},
        {"L=$$(NOPE $$L$$L", "$(($L))", 2},
        {"L=$$NOPE$$L$$L$$(", "$(($L) 16)", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // exec expands the statement before storing it, unlike put, so each doubled dollar leaves
        // a single one in L. The first case has just the unset name to report; the other two also
        // have an unclosed group, hence two lines.
        ASSERT_EQ(env.exec(c.statement), 0);
        const int before = logged(4713);
        env.expand(c.text);
        EXPECT_EQ(logged(4713) - before, c.lines);
    }
}

} // namespace
