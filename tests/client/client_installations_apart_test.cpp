// Installations that stay apart, run as the client program: a copied installation folder works
// on its own database, a moved one works where it is, and an ini that names another folder's
// database explicitly works on that one; an installation whose key range is used up hands out no
// key of the next range, and the call that needed one fails with the reason in the database
// error log.
#include "client_program.h"

#include "platform/com/com_bstr.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "tools/key_range.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

// The demo user's call of the client in the installation folder.
ClientRun InFolder(const std::string& folder, const std::vector<std::string>& args) {
    std::vector<std::string> all{"--dir", folder, "--user", "demo", "--password-stdin"};
    all.insert(all.end(), args.begin(), args.end());
    return clienttest::RunClient(ClientCall(all, std::string(kDemoPassword) + "\n"));
}

// The name of the element of the key, as the client reads it in the folder's database.
std::string NameIn(const std::string& folder, const std::string& key) {
    const ClientRun run =
        InFolder(folder, {"subst", "--folder", "ELEMENT", "--where", "QELKEY = " + key, "#NAME"});
    EXPECT_EQ(run.status, 0) << folder << "\n" << Describe(run);
    return run.out.substr(0, run.out.find('\n'));
}

class ClientInstallationsApart : public clienttest::DemoDatabaseTest {
protected:
    std::string Rows(const std::string& query) {
        return testsupport::QueryRows(tools::OpenServerConnection(m_made), query);
    }
};

TEST_F(ClientInstallationsApart, ACopiedFolderWorksOnItsOwnDatabaseAndAMovedOneWhereItIs) {
    const std::string key = Rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 1'");
    fs::copy("db", "copy", fs::copy_options::recursive);
    const ClientRun changed =
        InFolder("copy", {"call", "___YRQCmd",
                          "UPDATE ELEMENT SET NAME='changed in the copy' WHERE QELKEY=" + key});
    EXPECT_NE(changed.out.find("___YRQCmd -> 0\n"), std::string::npos) << Describe(changed);
    EXPECT_EQ(NameIn("copy", key), "changed in the copy");
    EXPECT_EQ(NameIn("db", key), "Link demo 1");
    // The copy's login names its own database.
    const ClientRun login = InFolder("copy", {"login"});
    EXPECT_NE(login.out.find("database:     " + (fs::current_path() / "copy/VANTREL.db").string()),
              std::string::npos)
        << Describe(login);

    // Moved: the folder works where it is now.
    fs::rename("copy", "moved");
    EXPECT_EQ(NameIn("moved", key), "changed in the copy");

    // An ini that names the original's database in full keeps working on that one.
    fs::create_directory("named");
    fs::copy_file("db/vantrel.key", "named/vantrel.key");
    std::string ini = testsupport::ReadFile("db/vantrel.ini");
    const std::string relative = "Data Source=./;";
    ASSERT_NE(ini.find(relative), std::string::npos) << ini;
    ini.replace(ini.find(relative), relative.size(),
                "Data Source=" + (fs::current_path() / "db").string() + ";");
    testsupport::WriteFile("named/vantrel.ini", ini);
    EXPECT_EQ(NameIn("named", key), "Link demo 1");
}

// Range 5 with its key table at the range's last key: a link, which needs a key, is refused (the
// login's own log rows are not written either); no key of the next range is handed out and the
// database error log says why.
// The demo installation of key range 5.
tools::DatabaseSetupResult MakeRangeFiveDemo() {
    tools::DatabaseSetup setup;
    setup.folder = clienttest::DemoDatabaseFolder();
    setup.key_range = 5;
    setup.demo_user = "demo";
    setup.demo_password = kDemoPassword;
    setup.demo_configuration = true;
    return tools::CreateDatabase(setup);
}

TEST(ClientKeyRange, AUsedUpRangeHandsOutNoKeyOfTheNextRange) {
    const tools::DatabaseSetupResult made = MakeRangeFiveDemo();
    const auto rows = [&made](const std::string& query) {
        return testsupport::QueryRows(tools::OpenServerConnection(made), query);
    };
    const std::string k1 = rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 1'");
    const std::string k2 = rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 2'");
    // A first login makes the configuration's records.
    const ClientRun login = InFolder("db", {"login"});
    ASSERT_EQ(login.status, 0) << Describe(login);
    tools::OpenServerConnection(made)->Execute(
        CComBSTR(std::string_view("UPDATE QELKEY SET QELKEY = 59999999")), nullptr, adCmdText);
    const ClientRun run = InFolder("db", {"--key", k1, "call", "___LinkElement", "QELKEY=" + k2});
    EXPECT_NE(run.out.find("___LinkElement -> -1\n"), std::string::npos) << Describe(run);
    EXPECT_EQ(rows("SELECT QELKEY FROM QELKEY"), "59999999");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM XREF_ELEMENT WHERE QELKEY >= 60000000 OR (PARENT_QELKEY "
                   "= " +
                   k1 + " AND CHILD_QELKEY = " + k2 + ")"),
              "0");
    const std::string log = testsupport::ReadFile("db/dw_error.err");
    EXPECT_NE(log.find(tools::RangeEndReason(5)), std::string::npos) << log;
    EXPECT_NE(log.find("key range 5 of this installation (keys 50,000,001 to 59,999,999) is used "
                       "up"),
              std::string::npos)
        << log;
}

// A first login whose profile finds no key in a used-up range is refused, and the database error
// log says that the range is used up.
TEST(ClientKeyRange, AFirstLoginInAUsedUpRangeSaysWhy) {
    const tools::DatabaseSetupResult made = MakeRangeFiveDemo();
    tools::OpenServerConnection(made)->Execute(
        CComBSTR(std::string_view("UPDATE QELKEY SET QELKEY = 59999999")), nullptr, adCmdText);
    const ClientRun login = InFolder("db", {"login"});
    EXPECT_NE(login.status, 0) << Describe(login);
    const std::string log = testsupport::ReadFile("db/dw_error.err");
    EXPECT_NE(log.find("key range 5 of this installation (keys 50,000,001 to 59,999,999) is used "
                       "up"),
              std::string::npos)
        << log;
}

// A write and its log row are one: in a used-up range, where the log row finds no key, the lock,
// the unlock and the delete answer a failure and leave the element as it was.
TEST(ClientKeyRange, AWriteWhoseLogRowFindsNoKeyChangesNothing) {
    const tools::DatabaseSetupResult made = MakeRangeFiveDemo();
    const auto rows = [&made](const std::string& query) {
        return testsupport::QueryRows(tools::OpenServerConnection(made), query);
    };
    const std::string k1 = rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 1'");
    const std::string k2 = rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 2'");
    const ClientRun locked = InFolder("db", {"--key", k1, "call", "___Lock", ""});
    ASSERT_NE(locked.out.find("___Lock -> 0\n"), std::string::npos) << Describe(locked);
    tools::OpenServerConnection(made)->Execute(
        CComBSTR(std::string_view("UPDATE QELKEY SET QELKEY = 59999999")), nullptr, adCmdText);
    const std::string state = "SELECT QELKEY, RIGHTS & 128 FROM ELEMENT WHERE QELKEY IN (" + k1 +
                              ", " + k2 + ") ORDER BY QELKEY";
    const std::string logRows = "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE LIKE 'VTL_DB_%'";
    const std::string before = rows(state);
    const std::string logged = rows(logRows);
    const struct {
        const std::string& key;
        const char* call;
        const char* argument;
        const char* answer;
    } kCases[] = {
        {k1, "___UnLock", "", "___UnLock -> -1\n"},
        {k2, "___Lock", "", "___Lock -> -1\n"},
        {k2, "___DeleteRecord", "2", "___DeleteRecord -> 7\n"},
    };
    for (const auto& c : kCases) {
        const ClientRun run = InFolder("db", {"--key", c.key, "call", c.call, c.argument});
        EXPECT_NE(run.out.find(c.answer), std::string::npos) << c.call << "\n" << Describe(run);
        EXPECT_EQ(rows(state), before) << c.call;
    }
    EXPECT_EQ(rows(logRows), logged);
}

} // namespace
