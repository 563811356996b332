/*
 * Drives a list of substitution functions with scripted functions whose answer, consumed length
 * and prefixes each test picks. A text goes through the list, which offers a call to the functions
 * in the order they were added, until one takes it; the counters and the context recorded by the
 * scripted function show which offers were made. Adding a function hands its ownership to the
 * list, so the tests keep a raw pointer to look at it afterwards. The list is built on a session,
 * whose environment supplies the variables in the texts. Names, usage output and a function
 * without a list are tested apart from the substitution.
 */
#include "script/subst_func_list.h"

#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Takes the calls that begin with its keyword: consumed is the keyword's length (or a count of
// its own), the answer replaces the call, no answer removes it.
class TestFunc : public SubstFunc {
public:
    // A negative consumed means the keyword's length; zero or more is reported as it stands, even
    // beyond the end of the text.
    TestFunc(SubstFuncList* list, std::string name, std::string keyword,
             std::optional<std::string> answer, int consumed = -1, std::string usageText = "")
        : SubstFunc(list), m_name(std::move(name)), m_keyword(std::move(keyword)),
          m_answer(std::move(answer)), m_consumed(consumed), m_usage(std::move(usageText)) {}

    // The text starts behind the "#" or "@", which is why the keywords begin with the parenthesis.
    // The comparison is case-sensitive, unlike the list's own matching of prefixes.
    SubstResult Substitute(void* context, const char* text, int* consumed) override {
        *consumed = 0;
        lastContext = context;
        // Counted before the keyword is compared, so a declined offer counts too.
        ++offers;
        if (std::strncmp(text, m_keyword.c_str(), m_keyword.size()) != 0)
            return SubstResult::declined();
        *consumed = m_consumed >= 0 ? m_consumed : static_cast<int>(m_keyword.size());
        return m_answer ? SubstResult::replaced(*m_answer) : SubstResult::removed();
    }
    const char* name() const override { return m_name.c_str(); }
    // The view points into the member string, so the prefix has to be set before the function is
    // added and left alone afterwards.
    std::string_view callPrefix() const override { return prefix; }
    int usage(FILE* stream) const override {
        std::fputs(m_usage.c_str(), stream);
        return 0;
    }

    void* lastContext = nullptr;
    int offers = 0;
    // The call prefix the function declares; read when the list takes it.
    std::string prefix;

private:
    std::string m_name;
    std::string m_keyword;
    std::optional<std::string> m_answer;
    int m_consumed;
    std::string m_usage;
};

class SubstFuncListTest : public testing::Test {
protected:
    // Adds a function and returns it (the list owns it).
    TestFunc* Add(std::string name, std::string keyword, std::optional<std::string> answer,
                  int consumed = -1, std::string usage = "") {
        // Held as a pointer to the base class because the list takes it by reference and empties
        // it on success.
        std::unique_ptr<SubstFunc> func =
            std::make_unique<TestFunc>(&list, std::move(name), std::move(keyword),
                                       std::move(answer), consumed, std::move(usage));
        // Taken before the call to add, after which the local pointer is null.
        TestFunc* added = static_cast<TestFunc*>(func.get());
        EXPECT_EQ(list.add(func), 0);
        return added;
    }

    // Declared before the list, which is constructed from it and destroyed first.
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    SubstFuncList list{session.p, false};
};

TEST_F(SubstFuncListTest, OnePassOverTheText) {
    // Two functions share a keyword: the one added first answers, so "second" appears in no
    // result.
    Add("first", "(a)", "first");
    Add("second", "(a)", "second");
    Add("gone", "(gone)", std::nullopt);
    Add("pad", "(pad)", "  x  \t ");
    Add("blank", "(blank)", "   ");
    Add("again", "(again)", "#(a)");
    // Claims more characters than the text holds: the walk stops at the text's end.
    Add("greedy", "(greedy", "G", 1 << 20);
    session->GetEnvironment().put("V=v");
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    // No value and an empty string are different results: an empty text, or one left empty by its
    // unset variables, gives no value, while a text whose call was removed or answered with blanks
    // gives "". The answer "#(a)" of "again" stays as it is, since an answer is not searched for
    // calls.
    const Case kCases[] = {
        {"", std::nullopt},
        {"plain text", "plain text"},
        {"$(UNSET)$(UNSET)", std::nullopt},
        {"x#(a)y", "xfirsty"},
        {"#(a)@(a)#(a)", "firstfirstfirst"},
        {"#(gone)", ""},
        {"#(blank)", ""},
        {"a#(gone)b", "ab"},
        // A hash call's result loses its trailing blanks; a control character ends them.
        {"[#(pad)]", "[  x  \t]"},
        {"[@(pad)]", "[  x  \t ]"},
        {"#(again)", "#(a)"},
        {"#(unknown) z", "#(unknown) z"},
        {"#", "#"},
        {"a@", "a@"},
        {"$V-$(V:A)#(a)", "v-Vfirst"},
        {"cost 5$", "cost 5$"},
        {"x#(greedy", "xG"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(list.Substitute(nullptr, c.text), c.want);
    }
    // A null text gives the same result as an empty one.
    EXPECT_EQ(list.Substitute(nullptr, nullptr), std::nullopt);
}

TEST_F(SubstFuncListTest, TheContextReachesTheFunctionsUnchanged) {
    TestFunc* func = Add("first", "(a)", "first");
    int context = 0;
    list.Substitute(&context, "#(a)");
    EXPECT_EQ(func->lastContext, &context);
}

TEST_F(SubstFuncListTest, AFunctionIsOfferedOnlyTheCallsThatBeginWithItsPrefix) {
    // Each takes its keyword in exactly this case; the prefixes hold in either case.
    const auto add = [&](const char* name, const char* keyword, const char* answer,
                         const char* prefix) {
        // Built here and not through Add, because the prefix must be in place before the list
        // reads it.
        auto func = std::make_unique<TestFunc>(&list, name, keyword, answer);
        func->prefix = prefix;
        TestFunc* added = func.get();
        std::unique_ptr<SubstFunc> owned = std::move(func);
        EXPECT_EQ(list.add(owned), 0);
        return added;
    };
    TestFunc* shortPrefix = add("short", "(ABC)", "S", "(ab");
    add("any", "(any)", "A", "");
    TestFunc* longPrefix = add("long", "(a-long-keyword)", "L", "(A-Long-Keyword");
    // Behind a function without prefix that takes the same calls: never reached.
    TestFunc* late = add("late", "(any)", "never", "(any)");
    struct Case {
        const char* text;
        const char* want;
        int shortOffers;
        int longOffers;
    };
    // "#(abc)" shows the two comparisons apart: it matches the prefix "(ab" and is offered once,
    // but the keyword "(ABC)" differs in case, so the function declines and the text stays. "@(ab"
    // is exactly as long as the prefix and is still offered; "#(a" is shorter and is not.
    const Case kCases[] = {
        {"#(ABC)", "S", 1, 0},
        {"#(abc)", "#(abc)", 1, 0},
        {"#(a-long-keyword)", "L", 0, 1},
        {"#(A-LONG-KEYWORD)", "#(A-LONG-KEYWORD)", 0, 1},
        {"#(a-long-keyworX)", "#(a-long-keyworX)", 0, 0},
        {"#(a-long-", "#(a-long-", 0, 0},
        {"#(any)", "A", 0, 0},
        {"@(ab", "@(ab", 1, 0},
        {"#(a", "#(a", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The counters add up over calls, so they start anew for each case; that of "late" is not
        // reset, and its zero at the end covers all cases.
        shortPrefix->offers = 0;
        longPrefix->offers = 0;
        EXPECT_EQ(list.Substitute(nullptr, c.text), c.want);
        EXPECT_EQ(shortPrefix->offers, c.shortOffers);
        EXPECT_EQ(longPrefix->offers, c.longOffers);
    }
    EXPECT_EQ(late->offers, 0);
}

TEST_F(SubstFuncListTest, AFunctionMayBeginItsCallsInSeveralWays) {
    // Takes any call it is offered; its calls begin with one of its prefixes, two of them sharing
    // their first two characters.
    class SeveralWays : public TestFunc {
    public:
        using TestFunc::TestFunc;
        // The views refer to string literals, which outlive the list.
        std::vector<std::string_view> callPrefixes() const override {
            return {"(xa", "(XB", "( ", "(long-keyword"};
        }
    };
    auto owned = std::make_unique<SeveralWays>(&list, "several", "(", "W");
    TestFunc* several = owned.get();
    std::unique_ptr<SubstFunc> func = std::move(owned);
    ASSERT_EQ(list.add(func), 0);
    struct Case {
        const char* text;
        const char* want;
        int offers;
    };
    // In "#(xa)" the function consumes one character, so "W" replaces "#(" and "xa)" follows:
    // "Wxa)". The count of 1 also shows that several prefixes do not lead to several offers of one
    // call.
    const Case kCases[] = {
        // The function takes the "(" alone: the rest of the call stays as plain text.
        {"#(xa)", "Wxa)", 1},  {"#(xb)", "Wxb)", 1},
        {"#( y)", "W y)", 1},  {"#(LONG-KEYWORD)", "WLONG-KEYWORD)", 1},
        {"#(xc)", "#(xc)", 0}, {"#(long-keywor", "#(long-keywor", 0},
        {"#(y)", "#(y)", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        several->offers = 0;
        EXPECT_EQ(list.Substitute(nullptr, c.text).value_or(""), c.want);
        EXPECT_EQ(several->offers, c.offers);
    }
}

TEST_F(SubstFuncListTest, NamesAreUniqueWithoutRegardToCase) {
    Add("First", "(a)", "x");
    Add("dir/name", "(b)", "y");
    struct Case {
        const char* name;
        int add;
    };
    // A result of 1 refuses a name already present, with slash and backslash taken as equal.
    // "Firs" and "FirstX" are new names, as a shared beginning is no match.
    const Case kCases[] = {
        {"FIRST", 1},
        {"DIR\\NAME", 1},
        {"Firs", 0},
        {"FirstX", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SubstFunc> func =
            std::make_unique<TestFunc>(&list, c.name, "(z)", std::nullopt);
        EXPECT_EQ(list.add(func), c.add);
        // A refused function stays with the caller.
        EXPECT_EQ(func != nullptr, c.add == 1);
    }
    std::unique_ptr<SubstFunc> none;
    // An empty pointer is told apart from a duplicate name by -1.
    EXPECT_EQ(list.add(none), -1);

    EXPECT_EQ(list.contains("first"), 1);
    EXPECT_EQ(list.contains("dir\\NAME"), 1);
    // Found because the loop above added "Firs" as a function of its own, not as the beginning of
    // "First"; "fir" was not added and is not found.
    EXPECT_EQ(list.contains("firs"), 1);
    EXPECT_EQ(list.contains("fir"), 0);
    EXPECT_EQ(list.contains(""), 0);
    EXPECT_EQ(list.contains(nullptr), 0);
}

TEST_F(SubstFuncListTest, DumpUsageWritesEveryFunctionInOrder) {
    Add("one", "(1)", "x", -1, "usage one\n");
    Add("two", "(2)", "x", -1, "usage two\n");
    // Without a stream the usage goes to substfun.tmp in the current directory.
    EXPECT_EQ(list.dumpUsage(nullptr), 0);
    EXPECT_EQ(testsupport::ReadFile("substfun.tmp"), "usage one\nusage two\n");

    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(list.dumpUsage(stream), 0);
    // Two texts of 10 characters each. The position can still be asked for because the list leaves
    // a stream it was given open, and the caller closes it.
    EXPECT_EQ(std::ftell(stream), 20);
    std::fclose(stream);

    std::filesystem::remove("substfun.tmp");
    // A directory of that name keeps the file from being opened for writing, which makes the dump
    // fail.
    std::filesystem::create_directory("substfun.tmp");
    EXPECT_EQ(list.dumpUsage(nullptr), -1);
}

TEST_F(SubstFuncListTest, AFunctionKnowsItsSessionAndOneWithoutListIsReported) {
    TestFunc* func = Add("first", "(a)", "x");
    EXPECT_EQ(func->getUser(), session.p);

    // The constructor itself reports the missing list to errlog.err; the object remains usable and
    // answers with a null session.
    const TestFunc orphan(nullptr, "orphan", "(o)", std::nullopt);
    EXPECT_EQ(orphan.getUser(), nullptr);
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find(":(04712)internal error! SubstFunc::SubstFunc() has no SubstituteFuncList"),
              std::string::npos);
}

} // namespace
