// "___VtlUtility" in a logged-in session: each option's file under its default and its given
// name, the editor forms starting the (recorded) editor, the forms that start nothing, the
// environment dumps without the password, the traces, the interactive condition test, the files
// that cannot be written, and the web-server role's refusals.
#include "script/expr_compiler.h"
#include "script/expr_symbols.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/fault_write.h"
#include "support/faulted_child.h"
#include "support/log_lines.h"
#include "support/recording_editor.h"
#include "types/object_model.h"
#include "types/proc_single_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::LogMessages;
using testsupport::ReadFile;
using testsupport::WriteFile;

class VtlUtilityTest : public logintest::LoginOnDatabase {
protected:
    void SetUp() override {
        MakeDatabase(true);
        LogIn("");
    }
    void TearDown() override {
        proc_trace_switch("off");
        if (m_context.symbols != nullptr) {
            symlist_free(&m_context);
            delete m_context.symbols;
            m_context.symbols = nullptr;
        }
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    void LogIn(const std::string& options) {
        m_session = Session(m_made.ini_file, options);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), 0);
        m_session->GetEnvironment().put(("VANTREL_EDITOR=" + m_editor.Program()).c_str());
        m_context.setCU(m_session.p);
        std::remove("errlog.err");
    }
    int Call(const char* argument) {
        return m_session->CallInternalFunction(&m_context, "___VtlUtility", argument, nullptr);
    }
    // The editor's recorded file names, sorted (the editors run on their own).
    std::vector<std::string> Edited(std::size_t expected) const {
        std::vector<std::string> names = m_editor.Arguments(expected);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const auto& call : m_client->CallsOf("MessageBox"))
            messages.push_back(call.args[0]);
        return messages;
    }
    void AddCondition(ExprSymbolList* list, const char* name, const std::string& expression) {
        ExprNode* tree = nullptr;
        ASSERT_EQ(expr_compile(expression.c_str(), expression.size(), &tree), 0) << expression;
        ASSERT_EQ(symlist_add(list, name, kExprSymbolFun, tree), 0) << name;
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
    testsupport::RecordingEditor m_editor{fs::current_path().string()};
};

TEST_F(VtlUtilityTest, EachDumpUnderItsDefaultAndGivenNameAndTheEditorForms) {
    struct Case {
        const char* argument;
        const char* file;   // written
        const char* edited; // the editor's file; null: no editor
        const char* holds;  // a text the file holds
    };
    const Case kCases[] = {
        {"__WriteCFGRaw__", "RAW_CFG.txt", nullptr, ""},
        {"__WriteCFGRaw__ cfg.txt  ", "cfg.txt", nullptr, ""},
        {"WriteCFGRaw other.txt", "RAW_CFG.txt", "RAW_CFG.txt", ""},
        {"__WriteSyspar__", "syspar.h0", nullptr, "# internal Environment"},
        {"__writesyspar__ env.txt more", "env.txt", nullptr, "USERID"},
        {"WriteSyspar", "syspar.h0", "syspar.h0", "# internal Environment"},
        {"__WritePublic__ functions.txt", "functions.txt", nullptr, "___VtlUtility"},
        {"WritePublic", "func.tmp", "func.tmp", "internal functions"},
        // A longer word is the option followed by the file name.
        {"writepublicity", "ity", "ity", "___ForTable"},
        {"__WriteStatus__", "status.tmp", nullptr, ""},
        {"WriteStatus st.txt", "st.txt", "st.txt", ""},
        {"__WriteRights__", "vtlright.tmp", nullptr, ""},
        {"WriteRights r.txt", "r.txt", "r.txt", ""},
        {"__WriteLinks__", "vtllinks.tmp", nullptr, ""},
        {"WriteLinks l.txt", "l.txt", "l.txt", ""},
        {"__WriteModules__  \"mods.txt\" ", "mods.txt", nullptr, "libvantrel"},
        {"WriteModules", "vtlmodules.tmp", "vtlmodules.tmp", "libvantrel"},
        {"__WriteSelection__", "sele.tmp", nullptr, ""},
        {"WriteSelection s.txt", "s.txt", "s.txt", ""},
        {"WriteVANTREL_INI", "vtl_ini.tmp", "vtl_ini.tmp", "[_VTLUSR_]"},
        {"writeAtoms", "atomlist.tmp", "atomlist.tmp", ""},
        {"__WriteUtex__", "utex_log.tmp", nullptr, ""},
        {"__WriteUtexAll__ all.txt", "all.txt", nullptr, ""},
        {"WriteUtexAll", "utex_log.tmp", "utex_log.tmp", ""},
        {"WriteUtex u.txt", "u.txt", "u.txt", ""},
    };
    std::vector<std::string> edited;
    for (const Case& c : kCases) {
        fs::remove(c.file);
        EXPECT_EQ(Call(c.argument), 0) << c.argument;
        EXPECT_TRUE(fs::is_regular_file(c.file)) << c.argument;
        EXPECT_NE(ReadFile(c.file).find(c.holds), std::string::npos) << c.argument;
        if (c.edited != nullptr)
            edited.push_back(c.edited);
    }
    std::sort(edited.begin(), edited.end());
    EXPECT_EQ(Edited(edited.size()), edited);
    // The dictionaries' dump with every entry is the longer one.
    EXPECT_GT(ReadFile("all.txt").size(), ReadFile("u.txt").size());
}

TEST_F(VtlUtilityTest, EditorFormsAndRefusedNames) {
    WriteFile("syspar.h0", "x");
    struct Case {
        const char* argument;
        int result;
    };
    const Case kCases[] = {
        {"__EditFile__ notes.txt", 0}, {"__EditFile__", 0}, // syspar.h0
        {"__EditFile__ a\"b", -1},     {"__EditFile__ a;___Return_1", -1},
        {"__EditFile__ a\nb", -1},     {"CTX_MONITOR", 0},
        {"__TestCondition__", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.argument), c.result) << c.argument;
    EXPECT_EQ(Edited(2), (std::vector<std::string>{"notes.txt", "syspar.h0"}));
    EXPECT_EQ(LogMessages(5154).size(), 3u);
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "not supported: ___VtlUtility(CTX_MONITOR)"),
        messages.end());
}

TEST_F(VtlUtilityTest, AnEditorThatCannotStartGivesTheShellsAnswer) {
    m_session->GetEnvironment().put("VANTREL_EDITOR=/no/such/editor");
    EXPECT_EQ(Call("__EditFile__ notes.txt"), 2);
    const std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("/no/such/editor"), std::string::npos) << messages.back();
}

TEST_F(VtlUtilityTest, UnknownOptionsAndFilesThatCannotBeWritten) {
    struct Case {
        const char* argument;
        int result;
        std::size_t logged; // 11000 lines after the call, counted from the start
    };
    const Case kCases[] = {
        {"Write", -1, 0},
        {"nothing", -1, 0},
        {"Trace", -1, 0},
        {"", -1, 0},
        {"__WriteSyspar__ no/dir/x", -1, 1},
        {"WriteSyspar no/dir/x", -1, 2},
        {"WriteSelection no/dir/x", -1, 3},
        {"__WriteSelection__ no/dir/x", -1, 4},
        {"__WritePublic__ no/dir/x", 0, 5},
        {"__WriteCFGRaw__ no/dir/x", -1, 6},
        // The dumps that answer 0 all the same name the file and the reason.
        {"__WriteStatus__ no/dir/x", 0, 7},
        {"__WriteRights__ no/dir/x", 0, 8},
        {"__WriteModules__ no/dir/x", 0, 9},
        {"__WriteUtex__ no/dir/x", 0, 10},
        {"WriteLinks no/dir/x", 0, 11}, // the editor opens the name given
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.argument), c.result) << c.argument;
        EXPECT_EQ(LogMessages(11000).size(), c.logged) << c.argument;
    }
    EXPECT_EQ(m_session->CallInternalFunction(&m_context, "___VtlUtility", nullptr, nullptr), -1);
    EXPECT_EQ(Edited(1), std::vector<std::string>{"no/dir/x"});
}

// The raw configuration on a full disk: -1, and the file named in the error log with the reason.
TEST_F(VtlUtilityTest, TheRawConfigurationOnAFullDiskIsLogged) {
    std::filesystem::create_directory("out");
    {
        testsupport::FaultWrite fault("out");
        fault.FailFrom(1, ENOSPC);
        EXPECT_EQ(Call("__WriteCFGRaw__ out/raw.txt"), -1);
    }
    const std::vector<std::string> logged = LogMessages(11000);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("out/raw.txt"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("No space left on device"), std::string::npos) << logged[0];
}

// The record-id table that cannot be written answers -1: with a folder in its place the file is
// named in the error log with the reason; on a full disk (where the log cannot grow either) the
// answer alone tells it.
TEST_F(VtlUtilityTest, ARecordIdTableThatCannotBeWrittenIsAnswered) {
    fs::create_directory("atomlist.tmp");
    EXPECT_EQ(Call("writeAtomList"), -1);
    const std::vector<std::string> logged = LogMessages(11000);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("atomlist.tmp"), std::string::npos) << logged[0];
    fs::remove("atomlist.tmp");
    EXPECT_EQ(testsupport::AnswerOnAFullDisk(16, [this] { return Call("writeAtomList"); }), -1);
    EXPECT_FALSE(fs::exists("atomlist.tmp"));
}

TEST_F(VtlUtilityTest, WriteVantrelIniKeepsAnExistingFile) {
    WriteFile("mine.ini", "keep");
    EXPECT_EQ(Call("WriteVANTREL_INI mine.ini"), 0);
    EXPECT_EQ(ReadFile("mine.ini"), "keep");
    EXPECT_EQ(Call("WriteVANTREL_INI new.ini"), 0);
    EXPECT_NE(ReadFile("new.ini").find("[_VTLUSR_]"), std::string::npos);

    // The default file, written again over an old one on a full disk: answered, and the old one
    // kept whole (it was emptied first).
    WriteFile("vtl_ini.tmp", "old dump");
    EXPECT_EQ(testsupport::AnswerOnAFullDisk(16, [this] { return Call("WriteVANTREL_INI"); }), -1);
    EXPECT_EQ(ReadFile("vtl_ini.tmp"), "old dump");
}

TEST_F(VtlUtilityTest, EnvironmentDumpsHideThePasswordAndKeepTheVariable) {
    m_session->GetEnvironment().put("USERPW=Sec-ret-77");
    for (const char* argument : {"__WriteSyspar__ a.txt", "WriteSyspar b.txt"}) {
        EXPECT_EQ(Call(argument), 0) << argument;
        const std::string dump = ReadFile(argument[0] == '_' ? "a.txt" : "b.txt");
        EXPECT_EQ(dump.find("Sec-ret-77"), std::string::npos) << argument;
        EXPECT_NE(dump.find("<<<removed>>>"), std::string::npos) << argument;
    }
    EXPECT_EQ(m_session->GetEnvString("USERPW"), "Sec-ret-77");
}

TEST_F(VtlUtilityTest, TracesSwitch) {
    CObjectModel* objectModel = m_session->GetObjectModel();
    ASSERT_NE(objectModel, nullptr);
    const int before = objectModel->SetTraceOptions(-1, -1, -1);
    EXPECT_EQ(Call("Trace ON"), 0);
    int now = objectModel->SetTraceOptions(-1, -1, -1);
    EXPECT_EQ(now & 0xF, 3);
    EXPECT_EQ(now >> 4 & 0xF, 3);
    EXPECT_EQ(now >> 8, before >> 8);
    EXPECT_EQ(Call("trace off"), 0);
    now = objectModel->SetTraceOptions(-1, -1, -1);
    EXPECT_EQ(now & 0xF, 0);
    EXPECT_EQ(now >> 4 & 0xF, 3);
    EXPECT_EQ(Call("Trace maybe"), 0);
    EXPECT_EQ(objectModel->SetTraceOptions(-1, -1, -1), now);

    struct Step {
        const char* argument;
        int flag;
    };
    const Step kSteps[] = {{"__TestProc__ on", 1},
                           {"__TestProc__ off", 0},
                           {"__TestProc__", 1},
                           {"__TestProc__  ", 0}};
    for (const Step& s : kSteps) {
        EXPECT_EQ(Call(s.argument), s.flag) << s.argument;
        EXPECT_EQ(proc_single_step_on(), s.flag == 1) << s.argument;
    }
}

TEST_F(VtlUtilityTest, TheConditionTestShowsEachChosenOutcomeUntilCancelled) {
    m_context.symbols = new ExprSymbolList{};
    AddCondition(m_context.symbols, "T", "TRUE");
    AddCondition(m_context.symbols, "F", "FALSE");
    AddCondition(m_context.symbols, "BAD", "1 + 1");
    AddCondition(m_context.symbols, "LONG", "\"" + std::string(900, 'x') + "\" == \"y\"");
    ASSERT_EQ(symlist_addblock(nullptr, "GLOBALS"), 0);
    AddCondition(nullptr, "G", "TRUE");
    std::vector<std::string> processWide;
    symlist_names(nullptr, processWide);
    const LONG global = 5 + static_cast<LONG>(processWide.size()) - 1;
    for (LONG answer : {1, 2, 3, 4, global, 0})
        m_client->ScriptNumber("Choice", answer);
    m_client->ScriptNumber("Choice", -1);

    EXPECT_EQ(Call("__TestCondition__"), 0);
    const auto choices = m_client->CallsOf("Choice");
    ASSERT_EQ(choices.size(), 7u);
    // The module's group without a name, its members, then the process-wide list.
    const std::string& list = choices[0].args[0];
    EXPECT_EQ(list.rfind("(null)\nT\nF\nBAD\nLONG\n", 0), 0u) << list;
    EXPECT_NE(list.find("GLOBALS\nG\n"), std::string::npos) << list;
    EXPECT_EQ(choices[0].args[1], "condition");
    EXPECT_EQ(choices[0].args[3], "0");
    EXPECT_EQ(choices[0].args[4], "0") << "nothing preselected at first";
    EXPECT_EQ(choices[1].args[3], "1"); // starts at the entry last chosen, preselected
    EXPECT_EQ(choices[1].args[4], "-1");
    EXPECT_EQ(choices[6].args[3], "0");

    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0].substr(0, 2), "T=");
    EXPECT_NE(messages[0].find(" -> TRUE"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find(" -> FALSE"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find(" -> ERROR ("), std::string::npos) << messages[2];
    // The long definition is cut to 800 characters and "...".
    EXPECT_EQ(messages[3].find("... -> "), 800u) << messages[3];
    EXPECT_NE(messages[4].find(" -> TRUE"), std::string::npos) << messages[4];
    // A group name is no expression.
    EXPECT_EQ(messages[5].rfind("(null)=(unknown) -> ERROR (", 0), 0u) << messages[5];
}

class VtlUtilityWebServerTest : public VtlUtilityTest {
protected:
    void SetUp() override {
        MakeDatabase(true);
        LogIn("-web");
    }
};

TEST_F(VtlUtilityWebServerTest, OnlyTheUnderscoreDumpsAreCarriedOut) {
    ASSERT_TRUE(m_session->GetApplicationRole()->IsWebServer());
    struct Case {
        const char* argument;
        int result;
    };
    const Case kCases[] = {
        {"WriteStatus", -100},     {"__WriteStatus__ s.txt", 0},
        {"__WriteCFGRaw__", 0},    {"__WriteCFGRaw__ x.txt", -100},
        {"__WriteLinks__", 0},     {"__WritePublic__", 0},
        {"__WriteRights__", 0},    {"__WriteSelection__", 0},
        {"__WriteSyspar__", 0},    {"__WriteUtex__", 0},
        {"__WriteUtexAll__", 0},   {"__WriteModules__", -100},
        {"__QXVSS__", -100},       {"Trace ON", -100},
        {"__TestProc__ on", -100}, {"__EditFile__ x", -100},
        {"nothing", -100},
    };
    std::size_t refused = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.argument), c.result) << c.argument;
        refused += c.result == -100;
    }
    const std::vector<std::string> lines = LogMessages(5154);
    ASSERT_EQ(lines.size(), refused);
    EXPECT_EQ(lines[0], ", Func:\"___VtlUtility (WriteStatus)\" not for WebServer");
    EXPECT_TRUE(fs::is_regular_file("s.txt"));
    EXPECT_FALSE(fs::exists("x.txt"));
    EXPECT_FALSE(proc_single_step_on());
}

} // namespace
