// The console client imports the demo's export into a second fresh demo database, run as a
// program: the first database exports its parts "Export demo 1" and "Export demo 2" linked, the
// archive is copied into the second's folder (where the client runs), whose key table is moved on; one shell line runs the
// import dialog (the client answers with the newest archive) and imports every master element
// with its structure. The second database then holds the parts, their link and one import
// folder record, and the same archive again is refused.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

constexpr const char* kPassword = "Demo-Pass-1";

class ClientImportTest : public testing::Test {
protected:
    void TearDown() override {
        if (!m_home.empty())
            fs::current_path(m_home);
    }
    ClientRun AsDemo(const std::vector<std::string>& args) {
        return clienttest::RunAsDemo(args, kPassword);
    }
    std::string KeyOf(const std::string& name) {
        const ClientRun run = AsDemo(
            {"subst", "--folder", "ELEMENT", "--where", "NAME = '" + name + "'", "#(QELKEY)"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        return run.out.substr(0, run.out.find('\n'));
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++count;
        return count;
    }

    fs::path m_home;
};

TEST_F(ClientImportTest, TheDemoExportIntoASecondDatabase) {
    clienttest::MakeDemoDatabase(kPassword);
    const std::string k1 = KeyOf("Export demo 1");
    const std::string k2 = KeyOf("Export demo 2");
    ASSERT_FALSE(k1.empty());
    ClientRun run = AsDemo(
        {"--key", k1, "call", "___ShellnoSubst",
         "___LinkElement(QELKEY=" + k2 +
             "); ___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT \"QELKEY=" + k2 +
             "\" ___Selection Add S); ___ExportDlg(S EXP)"});
    ASSERT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(clienttest::DemoDatabaseFolder()))
        if (entry.path().extension() == ".zip")
            archive = entry.path();
    ASSERT_FALSE(archive.empty());

    // The second database, with the archive in its folder.
    m_home = fs::current_path();
    fs::create_directory("second");
    fs::current_path("second");
    clienttest::MakeDemoDatabase(kPassword);
    fs::copy_file(archive, fs::path(clienttest::DemoDatabaseFolder()) / archive.filename());
    run = AsDemo({"call", "___YRQCmd", "UPDATE QELKEY SET QELKEY = QELKEY + 1000000"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    run = AsDemo({"call", "___ShellnoSubst",
                  "___ImportDlg(IMP -silent); ___ForAllRela(db=#(Map get IMP ALLELEMENTS_Table) "
                  "\"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent)"});
    EXPECT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos)
        << Describe(run) << testsupport::ReadFile(clienttest::DemoDatabaseFolder() + "/errlog.err");
    EXPECT_NE(run.err.find("[client] ImportDlg IMP: " + archive.filename().string()),
              std::string::npos)
        << Describe(run);

    // The link of the two parts came along, and one import folder record.
    run = AsDemo({"subst", "--folder", "XREF_ELEMENT", "--where",
                  "PARENT_QELKEY = " + k1 + " OR CHILD_QELKEY = " + k1, "#(QELKEY)"});
    EXPECT_FALSE(run.out.empty()) << Describe(run);
    run = AsDemo({"select", "ELEMENT"});
    EXPECT_EQ(Count(run.out, "QEL.FOLDER.IMPORT"), 1u) << Describe(run);
    EXPECT_EQ(Count(run.out, "Export demo 1"), 1u) << Describe(run);

    run = AsDemo({"call", "___ImportDlg", "IMP -silent"});
    EXPECT_NE(run.out.find("___ImportDlg -> 2\n"), std::string::npos) << Describe(run);
}

} // namespace
