// "___YRQCmd" and "___ExecuteSQL" on both personalities: one statement on the context folder's
// connection or, without a folder, on the default one, with its enclosing quotes removed; a
// script file chosen through the scripted client's file dialog, split into its statements, each
// substituted, a failing one not stopping the rest; and the split itself over the script texts a
// file may hold.
#include "builtins_on_database.h"

#include "functions/builtins/sql_script.h"
#include "script/qelenv.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using builtinstest::BuiltinsOnDatabase;

std::string Joined(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& statement : statements)
        text += "[" + statement + "]";
    return text;
}

TEST(SqlScript, StatementsBetweenGoLines) {
    const struct {
        const char* what;
        std::string script;
        const char* statements;
    } kCases[] = {
        {"two statements and GO", "UPDATE A\nGO\nUPDATE B\n", "[UPDATE A][UPDATE B]"},
        {"a last statement without a separator", "A\ngo\nB", "[A][B]"},
        {"only go lines", "go\n  GO\n\tgo\n", ""},
        {"a longer word that begins with go", "A\ngone\nB\nGOTO x\nC", "[A][B][C]"},
        {"go inside a line", "SELECT go FROM T\ngo", "[SELECT go FROM T]"},
        {"lines of one statement", "  UPDATE T\n  SET A = 1  \n\ngo\n", "[UPDATE T\n  SET A = 1]"},
        {"CR line ends", "A\rgo\rB\r", "[A][B]"},
        {"CR LF line ends", "A\r\nGO\r\nB\r\n", "[A][B]"},
        {"form feeds and 0x1A",
         "A\fgo\x1a"
         "B\x1a",
         "[A][B]"},
        {"a NUL byte ends the text", std::string("A\ngo\nB\0\ngo\nC", 11), "[A][B]"},
        {"blank statements", "\n  \ngo\n\t\ngo\nA", "[A]"},
        {"an empty script", "", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Joined(builtins::SplitSqlScript(c.script)), c.statements) << c.what;
}

TEST(SqlScript, TheStatementWithoutEnclosingQuotes) {
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {
        {"  UPDATE T  ", "UPDATE T"},
        {"\"UPDATE T\"", "UPDATE T"},
        {"'UPDATE T SET A = 'x''", "UPDATE T SET A = 'x'"},
        {" ' UPDATE T ' ", " UPDATE T "},
        {"'UPDATE T", "'UPDATE T"},
        {"UPDATE T SET A = 'x'", "UPDATE T SET A = 'x'"},
        {"\"UPDATE T'", "\"UPDATE T'"},
        {"''", ""},
        {"'", "'"},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(builtins::StatementText(c.in), c.out) << c.in;
}

class SqlFuncs : public BuiltinsOnDatabase {
protected:
    std::string Titles() { return Rows("SELECT TITLE FROM DEMO_DOCUMENT ORDER BY QELKEY"); }
};

INSTANTIATE_TEST_SUITE_P(Personalities, SqlFuncs, testing::Bool(), builtinstest::PersonalityName);

TEST_P(SqlFuncs, OneStatementWithAndWithoutAFolder) {
    const std::unique_ptr<VTL_DB_WD> onFolder = Context(nullptr);
    VTL_DB_WD noFolder;
    noFolder.setCU(m_session.p);
    // A construct that neither personality's translation takes.
    const char* untranslatable = GetParam()
                                     ? "UPDATE DEMO_DOCUMENT SET TITLE = 'u' WHERE ROWNUM = 2"
                                     : "UPDATE DEMO_DOCUMENT SET TITLE = 'u' OPTION(MAXDOP 1)";
    const struct {
        const char* what;
        VTL_DB_WD* context;
        const char* argument;
        int result;
        const char* title; // of document 1 afterwards
        bool reached;      // the statement reached the connection
    } kCases[] = {
        {"on the folder's connection", onFolder.get(),
         "UPDATE DEMO_DOCUMENT SET TITLE = 'f' WHERE QELKEY = 1", 0, "f", true},
        {"on the default connection", &noFolder,
         "UPDATE DEMO_DOCUMENT SET TITLE = 'd' WHERE QELKEY = 1", 0, "d", true},
        {"in double quotes", &noFolder, "\"UPDATE DEMO_DOCUMENT SET TITLE = 'q' WHERE QELKEY = 1\"",
         0, "q", true},
        {"in single quotes", onFolder.get(),
         " 'UPDATE DEMO_DOCUMENT SET TITLE = 's' WHERE QELKEY = 1' ", 0, "s", true},
        {"substituted", &noFolder, "UPDATE DEMO_DOCUMENT SET TITLE = '$(USERID)' WHERE QELKEY = 1",
         0, "demo", true},
        {"a quote at one end only", &noFolder,
         "'UPDATE DEMO_DOCUMENT SET TITLE = 'x' WHERE QELKEY = 1", -1, "demo", true},
        {"blank", &noFolder, "   ", -1, "demo", false},
        {"only enclosing quotes", &noFolder, "''", -1, "demo", false},
        {"a statement the personality cannot translate", &noFolder, untranslatable, -1, "demo",
         true},
        {"no context", nullptr, "UPDATE DEMO_DOCUMENT SET TITLE = 'n' WHERE QELKEY = 1", -1, "demo",
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        m_session->GetEnvironment().put("CMD_ERROR_NO=earlier");
        EXPECT_EQ(Call(c.context, "___YRQCmd", c.argument), c.result);
        EXPECT_EQ(Rows("SELECT TITLE FROM DEMO_DOCUMENT WHERE QELKEY = 1"), c.title);
        // A statement that reached the connection leaves no earlier error in the variables.
        EXPECT_EQ(m_session->GetEnvString("CMD_ERROR_NO"), c.reached ? "00000000" : "earlier");
    }
    // The refusal of the untranslatable statement is in the error log with the statement.
    EXPECT_NE(testsupport::ReadFile("errlog.err").find(untranslatable), std::string::npos);
}

TEST_P(SqlFuncs, AScriptChosenThroughTheFileDialog) {
    testsupport::WriteFile("script.sql",
                           "UPDATE DEMO_DOCUMENT SET TITLE = 'one' WHERE QELKEY = 1\r\n"
                           "GO\r\n"
                           "UPDATE NO_SUCH_TABLE SET TITLE = 'two'\r\n"
                           "go\r\n"
                           "\"UPDATE DEMO_DOCUMENT SET TITLE = '$(USERID)' WHERE QELKEY = 3\"\r\n"
                           "gone\r\n"
                           "$(NO_SUCH_VARIABLE)\r\n"
                           "go\r\n"
                           "UPDATE DEMO_DOCUMENT SET TITLE = 'four' WHERE QELKEY = 4");
    m_session->GetEnvironment().put("PRGPATH=/opt/prg");
    m_client->ScriptText("FileDialog", "script.sql");
    const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
    EXPECT_EQ(Call(context.get(), "___ExecuteSQL", nullptr), -3);
    EXPECT_EQ(Titles(), "one;Valve;demo;four;-");
    const auto asked = m_client->CallsOf("FileDialog");
    ASSERT_EQ(asked.size(), 1u);
    // The start: the program directory and every script in it, for an existing file.
    EXPECT_EQ(asked[0].args[0], "\\opt\\prg");
    EXPECT_EQ(asked[0].args[1], "*");
    EXPECT_EQ(asked[0].args[2], "sql");
    EXPECT_EQ(asked[0].args[3], m_session->GetUtexText("VTL4980"));
}

// A statement whose values could not be read is not run as if they were empty: it fails the
// script, and the statements after it still run; a script name that cannot be read runs nothing.
TEST_P(SqlFuncs, AStatementWhoseValueCannotBeReadFailsAndTheScriptGoesOn) {
    // A read of a column the table lacks fails.
    const std::string failingRead = "#(Where \"db=DEMO_DOCUMENT\" \"NO_SUCH_COLUMN=1\" #(TITLE))";
    testsupport::WriteFile("script.sql",
                           "UPDATE DEMO_DOCUMENT SET TITLE = 'one' WHERE QELKEY = 1\r\n"
                           "GO\r\n"
                           "UPDATE DEMO_DOCUMENT SET TITLE = '" +
                               failingRead +
                               "' WHERE QELKEY = 2\r\n"
                               "go\r\n"
                               "UPDATE DEMO_DOCUMENT SET TITLE = 'three' WHERE QELKEY = 3");
    m_client->ScriptText("FileDialog", "script.sql");
    const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
    EXPECT_EQ(Call(context.get(), "___ExecuteSQL", nullptr), -3);
    EXPECT_EQ(Titles(), "one;Valve;three;Gear;-");
    m_client->ClearCalls();
    EXPECT_EQ(Call(context.get(), "___ExecuteSQL", failingRead.c_str()), -1);
    EXPECT_TRUE(m_client->CallsOf("FileDialog").empty());
}

TEST_P(SqlFuncs, ScriptsThatCannotRun) {
    testsupport::WriteFile("empty.sql", "");
    testsupport::WriteFile("fine.sql", "UPDATE DEMO_DOCUMENT SET TITLE = 'x'\ngo\n");
    const std::string tooLong(300, 'n');
    const struct {
        const char* what;
        const char* argument;
        std::optional<std::string> chosen; // the dialog's answer; none: cancelled
        int result;
        const char* logged; // the 3631 line, or null for none
    } kCases[] = {
        {"cancelled", "fine.sql", std::nullopt, 0, nullptr},
        {"a missing file", "none.sql", "none.sql", -1, "___ExecuteSQL:ReadError\"none.sql\""},
        {"an empty file", "empty.sql", "empty.sql", -1, "___ExecuteSQL:ReadError\"empty.sql\""},
        {"a chosen name that does not fit", "fine.sql", tooLong, -1,
         "___ExecuteSQL:ReadError\"fine.sql\""},
        {"a start name that does not fit", tooLong.c_str(), std::nullopt, -1,
         "___ExecuteSQL:ReadError\"nnnn"},
    };
    const std::unique_ptr<VTL_DB_WD> context = Context(nullptr);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::remove("errlog.err");
        m_client->Script("FileDialog",
                         c.chosen ? testsupport::Reply(S_OK, std::nullopt, c.chosen)
                                  : testsupport::Reply(S_OK, std::nullopt, std::nullopt, true));
        EXPECT_EQ(Call(context.get(), "___ExecuteSQL", c.argument), c.result);
        EXPECT_EQ(Titles(), "Pump;Valve;Pump;Gear;-");
        const std::vector<std::string> lines = testsupport::LogMessages(3631);
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
        m_client->ClearCalls();
    }
}

} // namespace
