// The console client's calls of the lock, deletion and script functions, run as a program against
// a fresh demo database: the demo's drawing "Lock demo" locked and unlocked through its key, the
// refusals on "Locked demo", the deletion of "Delete demo" with its document file (refused without
// a terminal, then done with option 2), an SQL script with a failing middle statement, a script
// that sets the order of its dates, and one statement without a record.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

class ClientLocksTest : public clienttest::DemoDatabaseTest {
protected:
    // The text a substitution of the element of that name gives (one line, without its end).
    static std::string Of(const std::string& name, const std::string& text) {
        return clienttest::DemoElementText(name, text, clienttest::kDemoPassword);
    }
    // The result line of a call with the element's key.
    std::string CallOn(const std::string& name, const std::string& function,
                       const std::vector<std::string>& argument = {}) {
        std::vector<std::string> args = {"--key", Of(name, "#(QELKEY)"), "call", function};
        args.insert(args.end(), argument.begin(), argument.end());
        const ClientRun run = AsDemo(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        return run.out.substr(0, run.out.find('\n'));
    }
    // OWNER and RIGHTS of the element as "vantrel select" lists them, found by the header.
    std::string OwnerAndRights(const std::string& name) {
        const ClientRun run = AsDemo({"select", "ELEMENT", "NAME='" + name + "'"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        return clienttest::SelectedField(run.out, "OWNER") + "," +
               clienttest::SelectedField(run.out, "RIGHTS");
    }
};

// While another program holds the database's write lock, a login that must write (the user's
// first, which creates the user's profile) waits as vantrel.ini [CONNECT] COMMANDTIMEOUT says
// and then says that the database is locked, with the server's reason.
TEST_F(ClientLocksTest, ALoginMeetingAnotherProgramsLockSaysSo) {
    const std::string ini = testsupport::ReadFile(m_made.ini_file);
    const std::size_t section = ini.find("[CONNECT]\n");
    ASSERT_NE(section, std::string::npos) << ini;
    testsupport::WriteFile(m_made.ini_file, ini.substr(0, section) +
                                                "[CONNECT]\nCOMMANDTIMEOUT=1\n" +
                                                ini.substr(section + 10));
    for (const char* lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(m_made.database_file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK) << lock;
        const ClientRun run = AsDemo({"select", "VTL_USER"});
        sqlite3_close(other);
        EXPECT_EQ(run.status, 3) << lock << "\n" << Describe(run);
        EXPECT_NE(run.err.find("the database is locked by another program: Lock request time out "
                               "period exceeded."),
                  std::string::npos)
            << lock << "\n"
            << Describe(run);
    }
    // Once the lock is let go the login goes through.
    EXPECT_EQ(AsDemo({"select", "VTL_USER"}).status, 0);
}

TEST_F(ClientLocksTest, LockAndUnlockTheDemosDrawings) {
    const std::string locked = std::to_string((1 << 20) | 0x87);
    const std::string unlocked = std::to_string((1 << 20) | 0x7);
    EXPECT_EQ(OwnerAndRights("Lock demo"), "other," + unlocked);
    EXPECT_EQ(CallOn("Lock demo", "___Lock"), "___Lock -> 0");
    EXPECT_EQ(OwnerAndRights("Lock demo"), "demo," + locked);
    EXPECT_EQ(CallOn("Lock demo", "___UnLock"), "___UnLock -> 0");
    EXPECT_EQ(OwnerAndRights("Lock demo"), "demo," + unlocked);

    EXPECT_EQ(CallOn("Locked demo", "___Lock"), "___Lock -> 1");
    EXPECT_EQ(CallOn("Locked demo", "___UnLock"), "___UnLock -> 1");
    EXPECT_EQ(CallOn("Locked demo", "___ForceUnLock"), "___ForceUnLock -> 2");
    EXPECT_EQ(OwnerAndRights("Locked demo"), "other," + locked);
}

// A record without a document is deleted with no word about document files.
TEST_F(ClientLocksTest, ADeletedRecordWithoutADocumentTellsNothingOfFiles) {
    const std::string key = Of("Text demo", "#(QELKEY)");
    ASSERT_EQ(Of("Text demo", "#(FILE_NAME)"), "");
    std::remove((m_dir + "/errlog.err").c_str());
    const ClientRun run = AsDemo({"--key", key, "call", "___DeleteRecord", "2"});
    EXPECT_EQ(run.out, "___DeleteRecord -> 0\nErrorlevel=0\n") << Describe(run);
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_EQ(log.find("(04718)"), std::string::npos) << log;
}

TEST_F(ClientLocksTest, DeleteTheDemosDrawingWithItsFile) {
    const std::string document = Of("Delete demo", "#(DOCNAME0)");
    ASSERT_EQ(document, "documents\\originals\\deletedemo.txt");
    const std::string file = m_dir + "/documents/originals/deletedemo.txt";
    const std::string beside = m_dir + "/documents/originals/deletedemo.bak";
    // Another document's file, whose name without its extension is "deletedemo.v2".
    const std::string other = m_dir + "/documents/originals/deletedemo.v2.txt";
    fs::create_directories(m_dir + "/documents/originals");
    testsupport::WriteFile(file, "drawing");
    testsupport::WriteFile(beside, "backup");
    testsupport::WriteFile(other, "second version");

    // Without a terminal the question takes its default, No.
    EXPECT_EQ(CallOn("Delete demo", "___DeleteRecord"), "___DeleteRecord -> 3");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(Of("Delete demo", "#(NAME)"), "Delete demo");

    const std::string key = Of("Delete demo", "#(QELKEY)");
    const ClientRun run = AsDemo({"--key", key, "call", "___DeleteRecord", "2"});
    EXPECT_EQ(run.out, "___DeleteRecord -> 0\nErrorlevel=0\n") << Describe(run);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(beside));
    EXPECT_EQ(testsupport::ReadFile(other), "second version");
    const ClientRun listed = AsDemo({"select", "ELEMENT", "NAME='Delete demo'"});
    EXPECT_NE(listed.out.find("0 records"), std::string::npos) << Describe(listed);
}

TEST_F(ClientLocksTest, AScriptAndAStatement) {
    testsupport::WriteFile(m_dir + "/script.sql",
                           "UPDATE ELEMENT SET DESCRIPTION = 'first' WHERE NAME = 'Lock demo'\n"
                           "go\n"
                           "UPDATE NO_SUCH_TABLE SET DESCRIPTION = 'second'\n"
                           "go\n"
                           "UPDATE ELEMENT SET DESCRIPTION = 'third' WHERE NAME = 'Locked demo'\n");
    const ClientRun script = AsDemo({"call", "___ExecuteSQL", "script.sql"});
    EXPECT_EQ(script.out, "___ExecuteSQL -> -3\nErrorlevel=-3\n") << Describe(script);
    // The error log names the refused statement with the database's own message.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find("ExecuteSQLCommand(\"UPDATE NO_SUCH_TABLE SET DESCRIPTION = 'second'\"): "
                       "Invalid object name 'NO_SUCH_TABLE'."),
              std::string::npos)
        << log;
    EXPECT_EQ(Of("Lock demo", "#(DESCRIPTION)"), "first");
    EXPECT_EQ(Of("Locked demo", "#(DESCRIPTION)"), "third");

    const ClientRun statement =
        AsDemo({"call", "___YRQCmd",
                "\"UPDATE ELEMENT SET DESCRIPTION = 'by statement' WHERE NAME = 'Lock demo'\""});
    EXPECT_EQ(statement.out, "___YRQCmd -> 0\nErrorlevel=0\n") << Describe(statement);
    EXPECT_EQ(Of("Lock demo", "#(DESCRIPTION)"), "by statement");
}

// A script's SET DATEFORMAT governs the lines after it: a date written day first is stored as
// that day, and one the order makes possible is taken.
TEST_F(ClientLocksTest, AScriptReadsItsDatesInTheOrderItSets) {
    testsupport::WriteFile(
        m_dir + "/dates.sql",
        "SET DATEFORMAT dmy\n"
        "go\n"
        "CREATE TABLE DAYS (ID int, D datetime)\n"
        "go\n"
        "INSERT INTO DAYS (ID, D) VALUES (1, '01/10/2023')\n"
        "go\n"
        "UPDATE ELEMENT SET CREATE_DATE = '13/10/2023' WHERE NAME = 'Lock demo'\n");
    const ClientRun script = AsDemo({"call", "___ExecuteSQL", "dates.sql"});
    EXPECT_EQ(script.out, "___ExecuteSQL -> 0\nErrorlevel=0\n") << Describe(script);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_made.database_file.c_str(), &db), SQLITE_OK);
    std::string stored;
    sqlite3_exec(
        db, "SELECT D FROM DAYS UNION ALL SELECT CREATE_DATE FROM ELEMENT WHERE NAME = 'Lock demo'",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "NULL") + ";";
            return 0;
        },
        &stored, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(stored, "2023-10-01 00:00:00;2023-10-13 00:00:00;");
}

} // namespace
