// The status change as the console client runs it against a fresh demo database: the drawing
// "Status demo" released by "___ChangeStatus" on its key, its new status and the log row of the
// change listed, the same call refused, the console's choice dialog without a terminal and with
// an index typed at one, and the demonstration's section on status changes.
#include "client_program.h"
#include "typed_client.h"

#include "support/refusing_trigger.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;
using testsupport::Lines;

class ClientStatusTest : public clienttest::DemoDatabaseTest {
protected:
    void SetUp() override {
        DemoDatabaseTest::SetUp();
        const ClientRun key =
            AsDemo({"subst", "--folder", "ELEMENT", "--where", "NAME='Status demo'", "#(QELKEY)"});
        ASSERT_EQ(key.status, 0) << Describe(key);
        m_key = Lines(key.out).at(0);
    }
    ClientRun AsDemo(const std::vector<std::string>& args, const std::string& typed = "") {
        return clienttest::RunAsDemo(args, typed.empty() ? kDemoPassword
                                                         : kDemoPassword + ("\n" + typed));
    }
    std::string Out(const std::vector<std::string>& args) {
        const ClientRun run = AsDemo(args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        return run.out;
    }

    std::string m_key;
};

TEST_F(ClientStatusTest, TheDrawingIsReleasedOnceByItsKey) {
    EXPECT_EQ(Lines(Out({"--key", m_key, "call", "___ChangeStatus", "-auto 00003"})),
              (std::vector<std::string>{"___ChangeStatus -> 0", "Errorlevel=0"}));
    const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
    EXPECT_NE(element.find("\tStatus demo\t"), std::string::npos) << element;
    EXPECT_NE(element.find("\t00003\tdemo\t"), std::string::npos) << element;
    const std::string log = Out({"select", "VTL_LOG", "LOG_SOURCE='VTL_CHANGESTATUS'"});
    // The names of the statuses are those of the shipped texts.
    EXPECT_NE(log.find("\t00001 \""), std::string::npos) << log;
    EXPECT_NE(log.find("\" -> 00003 \""), std::string::npos) << log;
    EXPECT_NE(log.find("1 record"), std::string::npos) << log;
    EXPECT_EQ(Lines(Out({"--key", m_key, "call", "___ChangeStatus", "-auto 00003"})),
              (std::vector<std::string>{"___ChangeStatus -> -10", "Errorlevel=-10"}));
}

// A status change and its log row are written both or neither: with the event log refusing its
// rows (a trigger stands for the server's refusal), the change answers a failure, the drawing
// keeps its status and the error log says why.
TEST_F(ClientStatusTest, AChangeWhoseLogRowIsRefusedIsTakenBack) {
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                               "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE = "
                                               "'VTL_CHANGESTATUS'"),
              SQLITE_OK);
    const ClientRun run = AsDemo({"--key", m_key, "call", "___ChangeStatus", "-auto 00003"});
    EXPECT_EQ(Lines(run.out).at(0), "___ChangeStatus -> -27") << Describe(run);
    const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
    EXPECT_NE(element.find("\t00001\t"), std::string::npos) << "unchanged\n" << element;
    const std::string errors = testsupport::ReadFile(m_dir + "/errlog.err");
    // The server's own reason: the trigger's message.
    EXPECT_NE(errors.find("the row of VTL_CHANGESTATUS cannot be written to VTL_LOG: The statement "
                          "conflicted with a constraint: refused by the test"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("could not write the log row, the change is taken back"),
              std::string::npos)
        << errors;
}

// Under another program's write lock (a second connection holds it) the change, the login's and
// the logout's log rows and their keys fail after the ini's short lock wait; each error-log line
// says why, with the server's reason, and the drawing keeps its status.
TEST_F(ClientStatusTest, AChangeUnderAnotherProgramsLockIsToldWithTheServersReason) {
    const std::string ini = testsupport::ReadFile(m_made.ini_file);
    const std::size_t section = ini.find("[CONNECT]\n");
    ASSERT_NE(section, std::string::npos) << ini;
    testsupport::WriteFile(m_made.ini_file, ini.substr(0, section) +
                                                "[CONNECT]\nCOMMANDTIMEOUT=1\n" +
                                                ini.substr(section + 10));
    std::remove((m_dir + "/errlog.err").c_str());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_made.database_file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const ClientRun run = AsDemo({"--key", m_key, "call", "___ChangeStatus", "-auto 00003"});
    sqlite3_close(other);
    EXPECT_EQ(Lines(run.out).at(0), "___ChangeStatus -> -23") << Describe(run);
    const std::string reason = "Lock request time out period exceeded.";
    const std::string errors = testsupport::ReadFile(m_dir + "/errlog.err");
    for (const std::string& line :
         {"could not Update Recordbuffer in DataBase: " + reason,
          "the row of VTL_LOGIN cannot be written to VTL_LOG: " + reason,
          "the row of VTL_LOGOUT cannot be written to VTL_LOG: " + reason,
          "No new QELKEY can be drawn: " + reason, "could not generate QELKEY: " + reason})
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    EXPECT_EQ(errors.find("Unhandled Exception"), std::string::npos) << errors;
    const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
    EXPECT_NE(element.find("\t00001\t"), std::string::npos) << "unchanged\n" << element;
}

// On a database file the user may only read, the change's write is refused: the error-log line
// says why with the server's reason, and the drawing keeps its status.
TEST_F(ClientStatusTest, AChangeOnAReadOnlyDatabaseIsToldWithTheServersReason) {
    namespace fs = std::filesystem;
    // The earlier runs' files are root's; the unprivileged run makes its own.
    for (const std::string& file :
         {m_dir + "/errlog.err", m_dir + "/dw_error.err", std::string("client.in"),
          std::string("client.out"), std::string("client.err")})
        std::remove(file.c_str());
    fs::permissions(fs::current_path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(m_dir, fs::perms::all, fs::perm_options::add);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
        fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_write,
                        fs::perm_options::add);
    fs::permissions(m_made.database_file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string key = m_key;
    const int status = testsupport::RunUnprivileged([&key] {
        const ClientRun run = clienttest::RunAsDemo(
            {"--key", key, "call", "___ChangeStatus", "-auto 00003"}, kDemoPassword);
        testsupport::WriteFile("change.out", run.out);
        return run.status;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(testsupport::ReadFile("change.out")).at(0), "___ChangeStatus -> -1");
    const std::string errors = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(errors.find("could not Update Recordbuffer in DataBase: Failed to update the "
                          "database because it is read-only."),
              std::string::npos)
        << errors;
    const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
    EXPECT_NE(element.find("\t00001\t"), std::string::npos) << "unchanged\n" << element;
}

TEST_F(ClientStatusTest, TheConsoleOffersTheTransitionsAndChoosesNoneForTheUser) {
    // The transitions are listed; the call names none and no one answers without a terminal, so
    // no transition is taken and the drawing keeps its status.
    const ClientRun first = AsDemo({"--key", m_key, "call", "___ChangeStatus", ""});
    ASSERT_EQ(first.status, 0) << Describe(first);
    EXPECT_NE(first.err.find("\n  0: 00003 "), std::string::npos) << Describe(first);
    EXPECT_NE(first.err.find("[client] index (default: none, cancelled)"), std::string::npos)
        << Describe(first);
    EXPECT_NE(first.out.find("___ChangeStatus -> -20"), std::string::npos) << Describe(first);
    const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
    EXPECT_NE(element.find("\t00001\t\t"), std::string::npos) << "unchanged\n" << element;
}

// At a terminal the typed index chooses the transition; once the input has ended without an
// answer the list, which preselects none, is cancelled.
TEST_F(ClientStatusTest, TheIndexTypedAtATerminalChoosesTheTransition) {
    struct Case {
        const char* typed; // after the password; null: nothing
        const char* result;
        const char* status; // the drawing's status and who changed it, as select lists them
    };
    const Case kCases[] = {
        {"0", "___ChangeStatus -> 0", "\t00003\tdemo\t"},
        {nullptr, "___ChangeStatus -> -20", "\t00003\tdemo\t"},
        {"0", "___ChangeStatus -> 0", "\t00001\tdemo\t"}, // back: the one way from 00003
    };
    for (const Case& c : kCases) {
        std::vector<std::string> typed{kDemoPassword};
        if (c.typed != nullptr)
            typed.push_back(c.typed);
        const ClientRun run =
            clienttest::RunAsDemoTyping({"--key", m_key, "call", "___ChangeStatus", ""}, typed);
        const std::string name = c.typed != nullptr ? c.typed : "(none)";
        ASSERT_EQ(run.status, 0) << name << "\n" << Describe(run);
        EXPECT_NE(run.err.find("\n  0: 0000"), std::string::npos) << name << "\n" << Describe(run);
        EXPECT_NE(run.out.find(c.result), std::string::npos) << name << "\n" << Describe(run);
        const std::string element = Out({"select", "ELEMENT", "NAME='Status demo'"});
        EXPECT_NE(element.find(c.status), std::string::npos) << name << "\n" << element;
    }
}

TEST(DemoStatus, TheDemonstrationChangesTheStatusOfTheDrawing) {
    const ClientRun run = clienttest::RunClient({{"demo"}});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::string section = clienttest::DemoSection(run.out, "Status change");
    for (const char* shown :
         {"  00001  In Arbeit  (sta00001.ico)\n  00003  Freigegeben  (sta00003.ico)\n"
          "  Job01  Wartet  (job.ico)",
          "\"Status demo\": STATUSKEY 00001 (In Arbeit), STATUS_CHG_USER NULL, RIGHTS 1049607",
          "transitions that apply from 00001:\n  -> 00003\n",
          "___ChangeStatus(\"-auto 00003\") -> 0",
          "\"Status demo\": STATUSKEY 00003 (Freigegeben), STATUS_CHG_USER demo, RIGHTS 1049601",
          "log row: VTL_CHANGESTATUS by demo: 00001 \"In Arbeit\" -> 00003 \"Freigegeben\"",
          "___ChangeStatus(\"-auto 00003\") -> -10"})
        EXPECT_NE(section.find(shown), std::string::npos) << shown << "\n" << section;
}

} // namespace
