// The session's built-in table: the fixed answers, the session's operations on it and "___ErrLog".
#include "functions/framework/framework_support.h"

#include "functions/builtins/internal_public_func.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using frameworktest::LogMessages;

namespace {

// Drives the built-in function table through a new session for each test, both directly and
// through the session's own operations. Results are read from three places: the returned number,
// the session's Errorlevel variable and the messages in the error log. The log is a file in the
// working directory shared by the tests, so exact message counts hold only if it is removed first.
// The session is a member initializer and so exists before SetUp runs, which means that anything
// logged during its creation is dropped too.
class BuiltinTest : public testing::Test {
protected:
    void SetUp() override { std::remove("errlog.err"); }
    CPublicFuncList& Builtins() { return *m_session->GetInternalFunctions(); }
    // The fallback text is no number, so a variable that was never set cannot pass for an answer
    // such as "0".
    std::string Errorlevel() const {
        return m_session->GetEnvironment().get("Errorlevel").value_or("(unset)");
    }
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
};

TEST_F(BuiltinTest, RegisteredRowsAndTheirAnswers) {
    ASSERT_NE(m_session->GetInternalFunctions(), nullptr);
    EXPECT_EQ(Builtins().GetOwner(), static_cast<CVANTRELUser*>(m_session));
    // Plain characters passed as a context pointer: the call has to cope with a pointer that leads
    // to no real context.
    char untagged[] = "no context";
    VTL_DB_WD context;
    struct Case {
        const char* name;
        int flags;
        int result; // the same for every context, argument and text
    };
    const Case kCases[] = {
        {"___Return_0", 0x0, 0},
        {"___Return_1", 0x0, 1},
        {"OnExitVtlApp", 0x0, 1},
        {"___NotInstalled", 0x0, 1},
    };
    for (const Case& c : kCases) {
        CPublicFuncVTL* f = Builtins().Find(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_STREQ(f->GetName(), c.name);
        EXPECT_EQ(f->GetFlags(), c.flags) << c.name;
        // No context, a real one and the untagged bytes must all give the same answer, with and
        // without argument and text.
        for (VTL_DB_WD* pass :
             {static_cast<VTL_DB_WD*>(nullptr), &context, reinterpret_cast<VTL_DB_WD*>(untagged)}) {
            EXPECT_EQ(Builtins().Call(pass, c.name, nullptr, nullptr), c.result) << c.name;
            EXPECT_EQ(Builtins().Call(pass, c.name, "x y", "PopUpMenu"), c.result) << c.name;
            // Call also leaves its answer in Errorlevel as decimal text, so a result of 1 reads
            // back as "1".
            EXPECT_EQ(Errorlevel(), std::to_string(c.result)) << c.name;
        }
        EXPECT_EQ(Builtins().CheckCondition(&context, c.name, nullptr), 0) << c.name;
    }
    // The lookup ignores case, while GetName returns the registered spelling.
    CPublicFuncVTL* errLog = Builtins().Find("___errlog");
    ASSERT_NE(errLog, nullptr);
    EXPECT_STREQ(errLog->GetName(), "___ErrLog");
    EXPECT_EQ(errLog->GetFlags(), 0x2000);

    // Names outside the table answer as unknown names.
    m_session->GetEnvironment().put("Errorlevel=5");
    // An unknown name answers 99 without touching Errorlevel, so the 5 put there beforehand must
    // survive both calls.
    EXPECT_EQ(Builtins().Call(&context, "___NoSuchRow", "a", nullptr), 99);
    EXPECT_EQ(Builtins().CheckCondition(&context, "___NoSuchRow", nullptr), -117);
    EXPECT_EQ(Errorlevel(), "5");
}

TEST_F(BuiltinTest, TheSessionsOperationsUseTheTable) {
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___RETURN_1", nullptr, nullptr), 1);
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___Nothing", nullptr, nullptr), 99);
    EXPECT_TRUE(m_session->FindInternalFunction("onexitvtlapp"));
    EXPECT_FALSE(m_session->FindInternalFunction("___Nothing"));
    EXPECT_FALSE(m_session->FindInternalFunction(nullptr));
    EXPECT_EQ(m_session->CheckInternalFunctionCondition(nullptr, "___Return_0", nullptr), 0);
    EXPECT_EQ(m_session->CheckInternalFunctionCondition(nullptr, "___Nothing", "a"), -117);
    // Two lookups above also miss; if each logged its miss, these counts would exceed one.
    EXPECT_EQ(LogMessages(5200).size(), 1u);
    EXPECT_EQ(LogMessages(5201).size(), 1u);
}

TEST_F(BuiltinTest, ErrLogWritesItsTwoForms) {
    m_session->GetEnvironment().put("WHO=Maier");
    m_session->GetEnvironment().put("NOTHING=");
    m_session->GetEnvironment().put("BLANKS= \t ");
    char untagged[] = "no context";
    VTL_DB_WD tagged;
    struct Case {
        VTL_DB_WD* context;
        const char* argument;
        int want;
        const char* line; // the 99999 line, "" for none
    };
    // For example, "hello $WHO" becomes "hello Maier" before it is written. A real context adds a
    // colon to the prefix, while untagged bytes log like a null context. Blankness is judged after
    // substitution, so "[$NOTHING]" still writes "[]".
    const Case kCases[] = {
        {nullptr, "hello $WHO", 0, "(0(1)) hello Maier"},
        {reinterpret_cast<VTL_DB_WD*>(untagged), "untagged", 0, "(0(1)) untagged"},
        {&tagged, "in a context", 0, "(0(1):) in a context"},
        {nullptr, "", 1, ""},
        {nullptr, "   ", 1, ""},
        {&tagged, " \t ", 1, ""},
        {nullptr, "$NOT_SET_ANYWHERE", 1, ""}, // the substitution gives nothing
        {&tagged, "$NOTHING", 1, ""},          // ... an empty text
        {nullptr, "$NOTHING$BLANKS", 1, ""},   // ... only blanks
        {nullptr, "[$NOTHING]", 0, "(0(1)) []"},
    };
    for (const Case& c : kCases) {
        // The comparison below takes the whole log, so lines of earlier cases must be gone.
        std::remove("errlog.err");
        EXPECT_EQ(Builtins().Call(c.context, "___ErrLog", c.argument, nullptr), c.want)
            << c.argument;
        const std::vector<std::string> lines = LogMessages(99999);
        if (c.line[0] == '\0')
            EXPECT_TRUE(lines.empty()) << c.argument;
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.argument;
    }
    // It requires an argument.
    EXPECT_EQ(Builtins().Call(nullptr, "___ErrLog", nullptr, nullptr), -1);
    // Its calls are not traced.
    std::remove("errlog.err");
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    EXPECT_EQ(Builtins().Call(nullptr, "___ErrLog", "traced?", nullptr), 0);
    EXPECT_TRUE(LogMessages(5160).empty());
    EXPECT_TRUE(LogMessages(5161).empty());
    // The one message proves that the call did log, so the empty trace results above mean
    // something.
    EXPECT_EQ(LogMessages(99999).size(), 1u);
}

} // namespace
