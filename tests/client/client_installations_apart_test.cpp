// Installations that stay apart, run as the client program: a copied installation folder works
// on its own database, a moved one works where it is, and an ini that names another folder's
// database explicitly works on that one; an installation whose key range is used up hands out no
// key of the next range, and the call that needed one fails with the reason in the database
// error log.
#include "client_program.h"

#include "platform/com/com_bstr.h"
#include "support/disk_names.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "tools/key_range.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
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

std::string SetUpToolPath() {
    return (fs::path(testsupport::ModuleFolder()) / "tools/vantrel-db").string();
}

// The set-up tool run as a program in the working directory: its status and output.
ClientRun SetUpTool(const std::string& args) {
    const std::string tool = SetUpToolPath();
    const int status = std::system(("'" + tool + "' " + args + " >tool.out 2>tool.err").c_str());
    ClientRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = testsupport::ReadFile("tool.out");
    run.err = testsupport::ReadFile("tool.err");
    return run;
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
    // The copy draws no key of its original's range: it takes one of its own first, as the set-up
    // tool's "new-range" gives it (called here as a library: the sanitizer builds have no tool).
    const fs::path original = fs::absolute(m_made.database_file);
    const fs::path copied = fs::absolute("copy") / original.lexically_relative(fs::absolute("db"));
    ASSERT_NO_THROW(tools::GiveCopyItsOwnRange(copied.string(), 0)) << copied;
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

// A copy of an installation folder shares its original's key range: its first key drawing is
// refused with what to do, until the set-up tool gives it a range of its own. A moved folder keeps
// its database file and draws on.
TEST_F(ClientInstallationsApart, ACopyDrawsNoKeyUntilItHasARangeOfItsOwnAndAMovedOneDrawsOn) {
    if (!fs::exists(SetUpToolPath()))
        GTEST_SKIP() << "this build has no set-up tool";
    const std::string k1 = Rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 1'");
    const std::string k2 = Rows("SELECT QELKEY FROM ELEMENT WHERE NAME = 'Link demo 2'");
    const ClientRun first = InFolder("db", {"login"});
    ASSERT_EQ(first.status, 0) << Describe(first);
    const std::string range = Rows("SELECT KEY_RANGE FROM QELKEY_RANGE");
    fs::copy("db", "copy", fs::copy_options::recursive);
    const std::string keyTable =
        testsupport::QueryRows(tools::OpenServerConnection(m_made), "SELECT QELKEY FROM QELKEY");
    const std::vector<std::string> link{"--key", k1, "call", "___LinkElement", "QELKEY=" + k2};

    const ClientRun refused = InFolder("copy", link);
    EXPECT_NE(refused.out.find("___LinkElement -> -1\n"), std::string::npos) << Describe(refused);
    const std::string log = testsupport::ReadFile("copy/dw_error.err");
    for (const std::string& part :
         std::vector<std::string>{"copy/VANTREL.db is a copy of the installation made in " +
                                      (fs::current_path() / "db").string(),
                                  "No key is handed out",
                                  "vantrel-db new-range " + (fs::current_path() / "copy").string()})
        EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;

    // The original and a wrong one are refused; the copy takes a range of its own, never the
    // original's.
    EXPECT_EQ(SetUpTool("new-range db").status, 1);
    EXPECT_EQ(SetUpTool("new-range copy --key-range " + range).status, 1);
    const ClientRun given = SetUpTool("new-range copy");
    ASSERT_EQ(given.status, 0) << Describe(given);
    const ClientRun again = SetUpTool("new-range copy");
    EXPECT_EQ(again.status, 1) << Describe(again);
    EXPECT_NE(again.err.find("no copy"), std::string::npos) << Describe(again);
    const ClientRun linked = InFolder("copy", link);
    EXPECT_NE(linked.out.find("___LinkElement -> 0\n"), std::string::npos) << Describe(linked);
    const ClientRun keys = SetUpTool("keys copy");
    EXPECT_EQ(keys.out.find("key range:   " + range + " "), std::string::npos) << Describe(keys);
    EXPECT_EQ(given.out.find("key range:   " + range + " "), std::string::npos) << Describe(given);

    // The original drew nothing meanwhile; moved, it draws on.
    EXPECT_EQ(Rows("SELECT QELKEY FROM QELKEY"), keyTable);
    fs::rename("db", "moved");
    const ClientRun moved = InFolder("moved", link);
    EXPECT_NE(moved.out.find("___LinkElement -> 0\n"), std::string::npos) << Describe(moved);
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
    EXPECT_EQ(login.status, 5) << Describe(login);
    // The client tells the database's reason too.
    EXPECT_NE(login.err.find("vantrel: the configuration cannot be initialised or read: "),
              std::string::npos)
        << Describe(login);
    EXPECT_NE(login.err.find("key range 5 of this installation (keys 50,000,001 to 59,999,999) is "
                             "used up"),
              std::string::npos)
        << Describe(login);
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
