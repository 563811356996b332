// A read that the database fails after its first rows, through the console client on both
// personalities: a condition that divides by zero at one demo element. The listing, the relation
// loop and an export that reads such a selection answer the failure with the database's reason
// and do nothing on the rows read before it.
#include "client_program.h"

#include "support/temp_dir.h"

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
        clienttest::MakeDemoDatabase(kDemoPassword, GetParam());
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

INSTANTIATE_TEST_SUITE_P(Personalities, ClientReadFailureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
