#include "base/ini_file.h"
#include "base/password_cipher.h"
#include "database/ini_connect_string.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace platform::dbserver;
using namespace tools;
namespace fs = std::filesystem;

TEST(DatabaseSetup, WritesTheDatabaseTheKeyFileAndAnIniThatReachesIt) {
    testsupport::TempDir dir;
    DatabaseSetup setup;
    setup.folder = (dir.path() / "new").string();
    const DatabaseSetupResult result = CreateDatabase(setup);

    EXPECT_EQ(result.password.size(), 24u);
    EXPECT_TRUE(fs::is_regular_file(result.database_file));
    struct stat key {};
    ASSERT_EQ(stat(result.key_file.c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    EXPECT_EQ(key.st_size, 64);
    struct stat ini_mode {};
    ASSERT_EQ(stat(result.ini_file.c_str(), &ini_mode), 0);
    EXPECT_EQ(ini_mode.st_mode & 0777, 0600u);

    IniFile ini(result.ini_file.c_str(), 1);
    ASSERT_NE(ini.Get("CONNECT", "CONNECTSTRING"), nullptr);
    // The ini names the database in its own folder; read, that is the folder in full.
    EXPECT_EQ(std::string(ini.Get("CONNECT", "CONNECTSTRING")),
              "Provider=SQLOLEDB;Data Source=./;Initial Catalog=VANTREL");
    EXPECT_NE(database::IniConnectString(ini, "CONNECT")
                  .value_or("")
                  .find("Data Source=" + fs::absolute(setup.folder).string()),
              std::string::npos);
    EXPECT_STREQ(ini.Get("_VTLUSR_", "DBUSER"), "vantrel");
    const std::string cipher = ini.Get("_VTLUSR_", "DBPASSWORD");
    EXPECT_EQ(cipher.rfind("CCRY", 0), 0u);
    EXPECT_EQ(cipher.find(result.password), std::string::npos);
    const testsupport::ScopedVariable keyFile("VANTREL_KEYFILE", result.key_file.c_str());
    char plain[80];
    ASSERT_EQ(CSWProtect::decipherPwd(cipher.c_str(), static_cast<int>(cipher.size()), plain,
                                      sizeof plain),
              0);
    EXPECT_EQ(std::string(plain), result.password);

    ConnectRequest request;
    request.provider = "SQLOLEDB";
    request.data_source = fs::absolute(setup.folder).string();
    request.catalog = "VANTREL";
    request.login = "vantrel";
    request.password = plain;
    EXPECT_NO_THROW(ServerConnection{request});
}

TEST(DatabaseSetup, RefusesToReplaceAnExistingDatabaseAndKeepsAnExistingKey) {
    testsupport::TempDir dir;
    DatabaseSetup setup;
    setup.folder = dir.path().string();
    const DatabaseSetupResult first = CreateDatabase(setup);
    const std::string key = testsupport::ReadFile(first.key_file);
    const std::string ini = testsupport::ReadFile(first.ini_file);
    EXPECT_THROW(CreateDatabase(setup), ServerError);
    EXPECT_EQ(testsupport::ReadFile(first.ini_file), ini);

    // A second database beside it shares the key file; its ini would replace the first: refused,
    // and the refusal leaves no database behind.
    setup.catalog = "SECOND";
    EXPECT_THROW(CreateDatabase(setup), ServerError);
    EXPECT_FALSE(fs::exists(dir.path() / "SECOND.db"));
    EXPECT_EQ(testsupport::ReadFile(first.key_file), key);
}

TEST(DatabaseSetup, AFailureLeavesNothingBehind) {
    testsupport::TempDir dir;
    DatabaseSetup setup;
    setup.folder = dir.path().string();
    // A key file that is none: found only after the database was made.
    testsupport::WriteFile(dir.file("vantrel.key"), "not a key");
    EXPECT_THROW(CreateDatabase(setup), ServerError);
    EXPECT_FALSE(fs::exists(dir.path() / "VANTREL.db"));
    EXPECT_FALSE(fs::exists(dir.path() / "VANTREL.db-wal"));
    EXPECT_FALSE(fs::exists(dir.path() / "vantrel.ini"));
    EXPECT_EQ(testsupport::ReadFile(dir.file("vantrel.key")), "not a key");

    // The folders it made for the installation go too; the one that was there stays.
    setup.folder = (dir.path() / "made/deeper").string();
    setup.key_file = dir.file("vantrel.key");
    EXPECT_THROW(CreateDatabase(setup), ServerError);
    EXPECT_FALSE(fs::exists(dir.path() / "made"));
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

} // namespace
