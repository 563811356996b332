/*
 * Runs texts through the substitution lists of a fresh session and compares both the resulting
 * text and the warnings written under code 4712. The expected results separate balanced calls,
 * which vanish from the normal list's output, from bare or unclosed ones, which stay. Warnings are
 * read back from errlog.err by one helper, so a test first sets _QEL_TEST_ when it expects lines
 * there. The two quiet lists get the same setting but must leave text and log untouched.
 */
#include "script/subst_func_lists.h"

#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The texts of the error-log lines with the code (after the code's mark).
std::vector<std::string> logged(int code) {
    const std::string log = testsupport::ReadFile("errlog.err");
    char tag[16];
    // The code is padded to five digits, so 4712 is searched for as ":(04712)".
    std::snprintf(tag, sizeof tag, ":(%05d)", code);
    std::vector<std::string> lines;
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        const size_t start = at + std::string(tag).size();
        // The message ends before ", errno=". If that is absent, find gives npos and substr takes
        // the rest of the log.
        lines.push_back(log.substr(start, log.find(", errno=", start) - start));
    }
    return lines;
}

TEST(NormalSubstFuncList, BalancedCallsNobodyElseTakesVanish) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    SubstFuncList& list = session->GetSubstFuncListNormal();
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    // A group counts as closed only when its own parentheses balance. In "#(a(b)c#(d)e" the outer
    // call stays open and is kept, while the inner "#(d)" balances and is dropped, giving
    // "#(a(b)ce".
    const Case kCases[] = {
        {"#(unknown x)", ""},
        {"a#(unknown x)b@(other)c", "abc"},
        {"#(outer (inner) more)d", "d"},
        {"#unknown", "#unknown"},
        {"# (x)", "# (x)"},
        {"#(never closed", "#(never closed"},
        {"#(a(b)c", "#(a(b)c"},
        {"#(a(b)c#(d)e", "#(a(b)ce"},
        {"end #", "end #"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(list.Substitute(nullptr, c.text), c.want);
    }
    // At test level 0 and without a folder nothing is reported.
    EXPECT_TRUE(logged(4712).empty());
}

TEST(NormalSubstFuncList, UnknownCallsAreReportedAtATestLevel) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().exec("_QEL_TEST_=1");
    SubstFuncList& list = session->GetSubstFuncListNormal();
    EXPECT_EQ(list.Substitute(nullptr, "#unknown"), "#unknown");
    EXPECT_EQ(list.Substitute(nullptr, "#abcdefghijklmnopqrstuvwxyz"),
              "#abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(list.Substitute(nullptr, "x#"), "x#");
    // The width is the length after the sign, the text shown starts at the sign.
    const std::vector<std::string> want = {"#unknow ??", "#abcdefghijklmnopqrs... ??", " ??"};
    // "#unknown" has 7 characters after the sign, so 7 are shown from the sign on: "#unknow". The
    // 26 letters exceed the limit and are cut to 20 characters plus "...". A lone "#" has width 0
    // and shows nothing.
    EXPECT_EQ(logged(4712), want);
}

// A call whose outer parenthesis never closes stays as written, with its warning, even when an
// inner group closes at the end of the text; a balanced call followed by an unclosed group is
// still taken.
TEST(NormalSubstFuncList, UnclosedCallsStayAsWrittenWithTheirWarning) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().exec("_QEL_TEST_=1");
    SubstFuncList& list = session->GetSubstFuncListNormal();
    // Thirty opening and 29 closing parentheses leave the outermost one open.
    const std::string deep = "#" + std::string(30, '(') + "x" + std::string(29, ')');
    struct Case {
        std::string text;
        std::string want;
        std::vector<std::string> warnings;
    };
    const Case kCases[] = {
        {"x#(a(b)", "x#(a(b)", {"#(a(b ??"}},
        {"#(a(b(c)", "#(a(b(c)", {"#(a(b(c ??"}},
        {"#(a)(b", "(b", {}},
        {deep, deep, {"#" + std::string(19, '(') + "... ??"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The log grows from case to case, so only lines past this count belong to the current
        // one.
        const std::size_t before = logged(4712).size();
        EXPECT_EQ(list.Substitute(nullptr, c.text.c_str()), c.want);
        const std::vector<std::string> lines = logged(4712);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + before, lines.end()), c.warnings);
    }
}

TEST(QuietSubstFuncLists, LeaveCallsAsWrittenWithoutWarning) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().exec("_QEL_TEST_=1");
    for (SubstFuncList* list :
         {&session->GetSubstFuncListDBSpec(), &session->GetSubstFuncListUTex()}) {
        EXPECT_EQ(list->Substitute(nullptr, "#(x) #TxJOBS599 @y"), "#(x) #TxJOBS599 @y");
    }
    EXPECT_TRUE(logged(4712).empty());
}

TEST(NormalSubstFuncList, LongTextsKeepTheirUnbalancedCalls) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    const std::string big(1 << 20, 'x');
    // The first "#(" never closes, so about a megabyte on either side must survive while "#(k)"
    // between them is removed.
    const std::string text = "#(" + big + "#(k)" + big + "@";
    EXPECT_EQ(session->GetSubstFuncListNormal().Substitute(nullptr, text.c_str()),
              "#(" + big + big + "@");
}

} // namespace
