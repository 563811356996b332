// The call path of a function table: refusals, defaults, Errorlevel, the call depth and its
// limit, the call trace and calls written as command lines.
#include "framework_support.h"

#include "script/vtl_db_wd.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using frameworktest::AddProbe;
using frameworktest::LogMessages;
using frameworktest::ProbeFunc;

namespace {

class CallPathTest : public testing::Test {
protected:
    void SetUp() override { std::remove("errlog.err"); }

    std::string Errorlevel() const {
        return m_session->GetEnvironment().get("Errorlevel").value_or("(unset)");
    }

    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
    CPublicFuncList m_table{m_session};
};

TEST_F(CallPathTest, ResultsRefusalsAndErrorlevel) {
    ProbeFunc& plain = AddProbe(m_table, "___Plain", 0x0, 7);
    ProbeFunc& needsArg = AddProbe(m_table, "___NeedsArg", 0x2000, 3);
    needsArg.set_argDefault("dflt");
    needsArg.set_txtDefault("tdflt");
    ProbeFunc& thrower = AddProbe(m_table, "___Thrower", 0x0);
    thrower.body = [](ProbeFunc&, VTL_DB_WD*, const char*, const char*) -> int {
        throw std::runtime_error("boom");
    };
    ProbeFunc& office = AddProbe(m_table, "___OfficeOnly", 0x4000, 4);

    struct Case {
        const char* name;
        const char* argument;
        const char* text;
        int want;
        const char* errorlevel; // after the call; "5" is the value set before it
        const char* seen;       // argument|text the function ran with; "" when it did not run
    };
    const Case kCases[] = {
        {"___plain", "a", "t", 7, "7", "a|t"},
        {"___Plain", nullptr, nullptr, 7, "7", "(null)|(null)"},
        {"___NeedsArg", nullptr, "t", -1, "5", ""},
        {"___NeedsArg", "", "", 3, "3", "dflt|tdflt"},
        {"___NeedsArg", "x", nullptr, 3, "3", "x|tdflt"},
        {"___Thrower", "a", nullptr, -10000, "-10000", "a|(null)"},
        {"___OfficeOnly", "a", nullptr, 4, "4", "a|(null)"},
        {"___Unknown", "a", "t", 99, "5", ""},
    };
    for (const Case& c : kCases) {
        for (ProbeFunc* f : {&plain, &needsArg, &thrower, &office})
            f->seen.clear();
        m_session->GetEnvironment().put("Errorlevel=5");
        EXPECT_EQ(m_table.Call(nullptr, c.name, c.argument, c.text), c.want) << c.name;
        EXPECT_EQ(Errorlevel(), c.errorlevel) << c.name;
        std::string seen;
        for (ProbeFunc* f : {&plain, &needsArg, &thrower, &office})
            for (const ProbeFunc::Seen& s : f->seen)
                seen += s.argument + "|" + s.text;
        EXPECT_EQ(seen, c.seen) << c.name;
        EXPECT_EQ(m_session->GetCallDepth(), 0) << c.name;
    }
    EXPECT_EQ(LogMessages(5154),
              std::vector<std::string>{"???, Func:\"___NeedsArg\" NULL_Argument"});
    EXPECT_EQ(LogMessages(5200),
              std::vector<std::string>{"(?, Etype:?)Public not found: \"___Unknown\" arg=\"a\" "
                                       "txt=\"t\""});
}

TEST_F(CallPathTest, TheWebServerRoleRefusesFunctionsNotMadeForIt) {
    m_session->SetStartOptions("-web");
    m_session->InitStartupEnvironment();
    m_session->GetApplicationRole()->Init(m_session->GetStartOptions().GetCommandLine());
    ASSERT_TRUE(m_session->GetApplicationRole()->IsWebServer());
    ProbeFunc& office = AddProbe(m_table, "___OfficeOnly", 0x4000, 4);
    ProbeFunc& any = AddProbe(m_table, "___Any", 0x0, 2);
    m_session->GetEnvironment().put("Errorlevel=5");
    VTL_DB_WD context;
    EXPECT_EQ(m_table.Call(&context, "___OfficeOnly", "a", nullptr), -100);
    EXPECT_TRUE(office.seen.empty());
    EXPECT_EQ(Errorlevel(), "5");
    EXPECT_EQ(m_table.Call(&context, "___Any", "a", nullptr), 2);
    EXPECT_EQ(any.seen.size(), 1u);
    // A tagged context without a folder names none.
    EXPECT_EQ(LogMessages(5154),
              std::vector<std::string>{", Func:\"___OfficeOnly\" not for WebServer"});
}

// Names that are no function, and contexts that are none, give the unknown-name answer and its
// line, never a crash.
TEST_F(CallPathTest, BadNamesAndContexts) {
    AddProbe(m_table, "___Plain", 0x0, 7);
    char untagged[] = "VTL_DB_WX not a context";
    VTL_DB_WD tagged;
    struct Case {
        VTL_DB_WD* context;
        const char* name;
        const char* argument;
        const char* text;
        const char* line;
    };
    const Case kCases[] = {
        {nullptr, nullptr, nullptr, nullptr, "(?, Etype:?)Public not found: \"?\"  "},
        {nullptr, "", " ", "", "(?, Etype:?)Public not found: \"?\"  "},
        {nullptr, "   ", "a b", nullptr, "(?, Etype:?)Public not found: \"?\" arg=\"a b\" "},
        {reinterpret_cast<VTL_DB_WD*>(untagged), "___x", nullptr, "t",
         "(?, Etype:?)Public not found: \"___x\"  txt=\"t\""},
        {&tagged, "___Plain(", nullptr, nullptr, "(?, Etype:?)Public not found: \"___Plain(\"  "},
    };
    m_session->GetEnvironment().put("Errorlevel=5");
    for (const Case& c : kCases)
        EXPECT_EQ(m_table.Call(c.context, c.name, c.argument, c.text), 99) << c.line;
    std::vector<std::string> want;
    for (const Case& c : kCases)
        want.push_back(c.line);
    EXPECT_EQ(LogMessages(5200), want);
    EXPECT_EQ(Errorlevel(), "5");

    // The same for condition queries.
    EXPECT_EQ(m_table.CheckCondition(nullptr, nullptr, nullptr), -117);
    EXPECT_EQ(m_table.CheckCondition(reinterpret_cast<VTL_DB_WD*>(untagged), " ", "a"), -117);
    EXPECT_EQ(LogMessages(5201),
              (std::vector<std::string>{"(?, Etype:?)Public not found: \"?\" ",
                                        "(?, Etype:?)Public not found: \"?\" arg=\"a\""}));
}

TEST_F(CallPathTest, CommandLines) {
    ProbeFunc& f = AddProbe(m_table, "___Probe", 0x0, 1);
    struct Case {
        const char* line;
        int want;
        const char* seen; // the argument, "(null)" for none; "" when the function did not run
    };
    const Case kCases[] = {
        {"___Probe", 1, "(null)"},
        {"   ___probe   ", 1, "(null)"},
        {"___Probe()", 1, "(null)"},
        {"___Probe ( )", 1, " "}, // longer than "()": the blank is the argument
        {"___Probe( a  b ) rest", 1, " a  b "},
        {"___Probe((x) y)", 1, "(x) y"},
        {"___Probe a  b \"c d\"", 1, "a  b \"c d\""},
        {"___Probe(a b", 1, "(null)"}, // unbalanced: no argument
        {"___Unknown x", 99, ""},
        {"", -1, ""},
        {"    ", -1, ""},
        {nullptr, -1, ""},
    };
    for (const Case& c : kCases) {
        f.seen.clear();
        EXPECT_EQ(m_table.CallCommandLine(nullptr, c.line), c.want) << (c.line ? c.line : "(null)");
        std::string seen;
        for (const ProbeFunc::Seen& s : f.seen)
            seen += s.argument + (s.text == "(null)" ? "" : "+text");
        EXPECT_EQ(seen, c.seen) << (c.line ? c.line : "(null)");
    }
    // A line of parentheses only names no function.
    for (const char* line : {"()", " ( ) ", "(((", ")"})
        EXPECT_EQ(m_table.CallCommandLine(nullptr, line), 99) << line;
}

// The depth rises once per call: a top-level call sees 1 inside, a nested one 2; the trace
// shows the depth before the call in both of its lines.
TEST_F(CallPathTest, TraceLinesShowTheDepthOfEachCall) {
    ProbeFunc& outer = AddProbe(m_table, "___Outer", 0x0, 0);
    ProbeFunc& inner = AddProbe(m_table, "___Inner", 0x0, 3);
    // A second table of the same session with a "___ErrLog" that calls back: it is not traced
    // but counts in the depth.
    CPublicFuncList builtins(m_session);
    AddProbe(builtins, "___ErrLog", 0x0, 0).body = [&](ProbeFunc&, VTL_DB_WD* context, const char*,
                                                       const char*) {
        return outer.CallPublic(context, "___Inner", "deep", nullptr);
    };
    outer.body = [&](ProbeFunc& self, VTL_DB_WD* context, const char*, const char*) {
        builtins.Call(context, "___ErrLog", "x", nullptr);
        return self.CallPublic(context, "___Inner", " ", "t");
    };
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    EXPECT_EQ(m_table.Call(nullptr, "___Outer", "a", nullptr), 3);
    ASSERT_EQ(inner.seen.size(), 2u);
    EXPECT_EQ(outer.seen[0].depth, 1);
    EXPECT_EQ(inner.seen[0].depth, 3); // through ___ErrLog
    EXPECT_EQ(inner.seen[1].depth, 2);
    EXPECT_EQ(LogMessages(5160),
              (std::vector<std::string>{
                  "(0(1):no DB)(+0) ___Outer arg=a txt=", "(0(1):no DB)(+2) ___Inner arg=deep txt=",
                  "(0(1):no DB)(+1) ___Inner arg= txt=t"}));
    const std::vector<std::string> leave = LogMessages(5161);
    const std::vector<std::string> wantLeave = {"(0(1):no DB)(-2) ___Inner -> 3 (",
                                                "(0(1):no DB)(-1) ___Inner -> 3 (",
                                                "(0(1):no DB)(-0) ___Outer -> 3 ("};
    ASSERT_EQ(leave.size(), wantLeave.size());
    for (std::size_t i = 0; i < leave.size(); ++i) {
        EXPECT_EQ(leave[i].substr(0, wantLeave[i].size()), wantLeave[i]);
        EXPECT_EQ(leave[i].size(), wantLeave[i].size() + 10) << leave[i]; // "%9.3f)"
    }
    EXPECT_EQ(m_session->GetCallDepth(), 0);

    // Other masks that lack one of the bits 0x2C write nothing.
    std::remove("errlog.err");
    for (const char* mask : {"_QEL_TEST_=40", "_QEL_TEST_=12", "_QEL_TEST_=36", "_QEL_TEST_=0"}) {
        m_session->GetEnvironment().exec(mask);
        m_table.Call(nullptr, "___Inner", nullptr, nullptr);
    }
    m_session->GetEnvironment().exec("_QEL_TEST_=255");
    VTL_DB_WD tagged;
    m_table.Call(&tagged, "___Inner", nullptr, nullptr);
    EXPECT_EQ(LogMessages(5160), std::vector<std::string>{"(0(1):no DB)(+0) ___Inner arg= txt="});
}

// A trace switched on inside a call writes the call's end with no time taken.
TEST_F(CallPathTest, TraceSwitchedOnDuringACall) {
    ProbeFunc& f = AddProbe(m_table, "___SwitchOn", 0x0, 1);
    f.body = [this](ProbeFunc&, VTL_DB_WD*, const char*, const char*) {
        m_session->GetEnvironment().exec("_QEL_TEST_=44");
        return 1;
    };
    EXPECT_EQ(m_table.Call(nullptr, "___SwitchOn", nullptr, nullptr), 1);
    EXPECT_TRUE(LogMessages(5160).empty());
    EXPECT_EQ(LogMessages(5161),
              std::vector<std::string>{"(0(1):no DB)(-0) ___SwitchOn -> 1 (    0.000)"});
}

// A function that calls itself ends at the depth limit instead of exhausting the stack.
TEST_F(CallPathTest, SelfCallsStopAtTheDepthLimit) {
    ProbeFunc& self = AddProbe(m_table, "___Self", 0x0);
    self.body = [](ProbeFunc& f, VTL_DB_WD* context, const char* argument, const char* text) {
        return f.CallPublic(context, "___Self", argument, text);
    };
    EXPECT_EQ(m_table.Call(nullptr, "___Self", "a", nullptr), -1);
    EXPECT_EQ(self.seen.size(), static_cast<std::size_t>(CPublicFuncList::kMaxCallDepth));
    EXPECT_EQ(self.seen.back().depth, CPublicFuncList::kMaxCallDepth);
    EXPECT_EQ(LogMessages(5154),
              std::vector<std::string>{"???, Func:\"___Self\" call depth exceeded"});
    EXPECT_EQ(m_session->GetCallDepth(), 0);

    // The refusal itself leaves Errorlevel alone and runs nothing.
    ProbeFunc& plain = AddProbe(m_table, "___Plain", 0x0);
    for (int i = 0; i < CPublicFuncList::kMaxCallDepth; ++i)
        m_session->IncCallDepth();
    m_session->GetEnvironment().put("Errorlevel=5");
    EXPECT_EQ(m_table.Call(nullptr, "___Plain", "a", nullptr), -1);
    EXPECT_TRUE(plain.seen.empty());
    EXPECT_EQ(Errorlevel(), "5");
    m_session->DecCallDepth();
    EXPECT_EQ(m_table.Call(nullptr, "___Plain", "a", nullptr), 7);
}

} // namespace
