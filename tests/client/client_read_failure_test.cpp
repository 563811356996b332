// A read that the database fails after its first rows, through the console client on both
// personalities: a condition that divides by zero at one demo element. The listing, the relation
// loop and an export that reads such a selection answer the failure with the database's reason
// and do nothing on the rows read before it.
#include "client_program.h"

#include "support/refusing_trigger.h"
#include "support/temp_dir.h"
#include "support/unreadable_row.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

// Whether the installation is an Oracle one.
class ClientReadFailureTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_made = clienttest::MakeDemoDatabase(kDemoPassword, GetParam());
        m_dir = clienttest::DemoDatabaseFolder();
    }
    ClientRun AsDemo(const std::vector<std::string>& args) {
        return clienttest::RunAsDemo(args, kDemoPassword);
    }
    std::string ErrorLog() const {
        const std::string file = m_dir + "/errlog.err";
        return fs::exists(file) ? testsupport::ReadFile(file) : "";
    }
    bool HasExportPackage() const {
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename().string().rfind("export_", 0) == 0)
                return true;
        return false;
    }

    tools::DatabaseSetupResult m_made;
    std::string m_dir;
};

TEST_P(ClientReadFailureTest, AReadThatFailsAfterItsFirstRowsFailsTheCommand) {
    // The element divided by zero is not the first the view gives.
    const std::string key = clienttest::DemoElementKey("Export demo 2", kDemoPassword);
    ASSERT_FALSE(key.empty());
    const std::string condition = "1 / (QELKEY - " + key + ") > -100";
    // The listing exits with the folder's status; a call exits 0 once made, with the function's
    // answer on its line.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    } const kCases[] = {
        {"select", {"select", "ELEMENT", condition}, 7},
        {"relation loop",
         {"call", "___ShellnoSubst",
          "___ForAllRela(db=ELEMENT \"" + condition + "\" ___ErrLog row)"},
         0},
        {"export of the selection the loop fills",
         {"call", "___ShellnoSubst",
          "___Selection(Crea S); ___ForAllRela(db=ELEMENT \"" + condition +
              "\" ___Selection Add S); ___ExportDlg(S EXP)"},
         0},
        // The line ends at the loop whose read failed: the element already in the selection is
        // not exported alone.
        {"export of an element and the selection the loop adds",
         {"--key", clienttest::DemoElementKey("Export demo 1", kDemoPassword), "call",
          "___ShellnoSubst",
          "___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT \"" + condition +
              "\" ___Selection Add S); ___ExportDlg(S EXP)"},
         0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_EQ(run.out.find("records"), std::string::npos) << Describe(run);
        EXPECT_EQ(run.out.find("-> 0\n"), std::string::npos) << Describe(run);
        if (c.status == 0) {
            EXPECT_NE(run.out.find("___ShellnoSubst -> "), std::string::npos) << Describe(run);
        }
        const std::string log = ErrorLog();
        // The database's reason in the error log; nothing called for the rows read before it.
        EXPECT_NE(log.find("Error in CVantrelSelection::ThreadReadRecContainer; Folder=ELEMENT: "),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find(") row"), std::string::npos) << log;
        EXPECT_FALSE(HasExportPackage());
    }
}

// A substitution call whose read or key fails is no empty value: the text it is in is not used.
// "#(Where)" over a condition that divides by zero at one element, written by ___ChangeField in a
// relation loop, leaves the description as it was and the loop answers the failure; a "#(KeyGen)"
// whose key the database refuses to record leaves its marks, said by "subst" with a failure
// status, and the error log names the call.
TEST_P(ClientReadFailureTest, ASubstitutionCallWhoseReadFailsFailsItsText) {
    const std::string target = clienttest::DemoElementKey("Export demo 1", kDemoPassword);
    const std::string divisor = clienttest::DemoElementKey("Export demo 2", kDemoPassword);
    ASSERT_FALSE(target.empty());
    ASSERT_FALSE(divisor.empty());
    const auto description = [&] {
        return clienttest::DemoElementText("Export demo 1", "[#(DESCRIPTION)]", kDemoPassword);
    };
    const std::string before = description();
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                               "BEFORE INSERT ON KEYGEN_ISSUED"),
              SQLITE_OK);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* out; // a text the output holds
        const char* log; // a text the error log holds
    } const kCases[] = {
        {"#(Where) in ___ChangeField",
         {"call", "___ForAllRela",
          "db=ELEMENT \"QELKEY = " + target +
              "\" ___ChangeField DESCRIPTION=#(Where db=ELEMENT \"1/(QELKEY-" + divisor +
              ") > 0\" @(NAME))"},
         0,
         "___ForAllRela -> -",
         "the selection's read failed: \"#(Where db=ELEMENT"},
        {"#(KeyGen) in subst",
         {"subst", "--folder", "DEMO_DOCUMENT", "#(KeyGen TITLE='DOC-0000',D0:4:4)"},
         8,
         "",
         "#(KeyGen TITLE='DOC-0000',D0:4:4): no new key"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << Describe(run);
        if (c.status != 0) {
            EXPECT_NE(run.err.find("marks left unresolved"), std::string::npos) << Describe(run);
        }
        const std::string log = ErrorLog();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(description(), before);
    }
}

// An element whose row the database fails to read is never taken for no element: a call with its
// key is not made, and an export that reaches it through a link writes no package without it.
TEST_P(ClientReadFailureTest, AnElementWhoseRowFailsToReadIsNeverLeftOut) {
    const std::string first = clienttest::DemoElementKey("Export demo 1", kDemoPassword);
    const std::string second = clienttest::DemoElementKey("Export demo 2", kDemoPassword);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The second below the first: the export of the first follows the link down to it.
    const ClientRun linked = AsDemo({"--key", second, "call", "___LinkElement", "QELKEY=" + first});
    ASSERT_NE(linked.out.find("___LinkElement -> 0\n"), std::string::npos) << Describe(linked);
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "ELEMENT", second), SQLITE_OK);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* err; // a text standard error holds
        const char* log; // a text the error log holds
    } const kCases[] = {
        {"a call with its key",
         {"--key", second, "call", "___ErrLog", "called"},
         8,
         "the read of the element with the key ",
         "(ELEMENT) the first record's read failed: \"#(Where"},
        {"an export of the element linked to it",
         {"--key", first, "call", "___ShellnoSubst",
          "___Selection(Crea S); ___Selection(Add S); ___ExportDlg(S EXP)"},
         0,
         "",
         "could not be read, nothing is exported"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, c.status) << Describe(run);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << Describe(run);
        EXPECT_EQ(run.out.find("-> 0\n"), std::string::npos) << Describe(run);
        const std::string log = ErrorLog();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(log.find(") called"), std::string::npos) << log;
        EXPECT_FALSE(HasExportPackage());
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ClientReadFailureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
