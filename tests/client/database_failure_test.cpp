// The console client run as a program against a vantrel.ini whose database cannot be used: the
// login never reached the password check, so the client says "no database" with the database
// file and the reason (a key file that cannot decipher the database user's password among them),
// while a wrong password is still a refused login.
#include "client_program.h"

#include "support/setup_ini_text.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using clienttest::kDemoPassword;
using clienttest::RunClient;

constexpr const char* kRefused = "vantrel: login refused: unknown user or wrong password";

// An installation folder: the made database's vantrel.ini with its server folder (in the data
// source) replaced by server, and the key file.
std::string Installation(const tools::DatabaseSetupResult& made, const fs::path& folder,
                         const std::string& server) {
    fs::create_directories(folder);
    testsupport::WriteFile((folder / "vantrel.ini").string(),
                           testsupport::IniTextNamingDatabase(made, server));
    fs::copy_file(made.key_file, folder / "vantrel.key", fs::copy_options::overwrite_existing);
    return folder.string();
}

TEST(DatabaseFailureTest, ADatabaseThatCannotBeUsedIsNoRefusedLogin) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        tools::DatabaseSetup setup;
        setup.folder = (fs::current_path() / (oracle ? "ora" : "mssql")).string();
        setup.oracle = oracle;
        setup.demo_user = "demo";
        setup.demo_password = kDemoPassword;
        const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
        const std::string good = fs::path(made.ini_file).parent_path().string();
        // The folders of this personality's cases.
        const auto named = [&](const std::string& name) {
            return (fs::current_path() / (personality.substr(0, 1) + "-" + name)).string();
        };

        // A server folder without the database file, one with a damaged file, one that is gone.
        const std::string missing = Installation(made, named("missing"), named("missing"));
        const std::string damaged = Installation(made, named("damaged"), named("damaged"));
        testsupport::WriteFile(damaged + "/VANTREL.db", std::string(3000, 'Z'));
        const std::string gone = named("gone") + "/no/such/folder";
        // Without a database user the user's own name and password open the database: the
        // server's refusal is the refused login.
        const std::string own = Installation(made, named("own"), good);
        std::string ownIni = testsupport::ReadFile(own + "/vantrel.ini");
        ownIni.erase(ownIni.find("[_VTLUSR_]"));
        testsupport::WriteFile(own + "/vantrel.ini", ownIni);

        // A damaged key file, and the key file of another installation: the password of the
        // database's own user cannot be read, or is read wrong and the server refuses it.
        const std::string damagedKey = Installation(made, named("damaged-key"), good);
        testsupport::WriteFile(damagedKey + "/vantrel.key", "garbage\n");
        const std::string deviceKey = Installation(made, named("device-key"), good);
        std::filesystem::remove(deviceKey + "/vantrel.key");
        std::filesystem::create_symlink("/dev/zero", deviceKey + "/vantrel.key");
        const std::string otherKey = Installation(made, named("other-key"), good);
        testsupport::WriteFile(otherKey + "/vantrel.key", std::string(64, 'k'));
        const std::string database =
            "vantrel: no database: " + good + "/VANTREL.db cannot be used: ";

        struct Case {
            const char* name;
            std::string dir;
            const char* password;
            int status;
            std::string err; // the beginning of the line on standard error
        };
        const Case kCases[] = {
            {"wrong password", good, "not-it", 1, kRefused},
            {"database file missing", missing, kDemoPassword, 3,
             "vantrel: no database: " + missing + "/VANTREL.db cannot be used: "},
            {"database file damaged", damaged, kDemoPassword, 3,
             "vantrel: no database: " + damaged + "/VANTREL.db cannot be used: "},
            {"database folder gone", Installation(made, named("gone"), gone), kDemoPassword, 3,
             "vantrel: no database: " + gone + "/VANTREL.db cannot be used: "},
            {"the server refuses the user's own login", own, kDemoPassword, 1, kRefused},
            {"damaged key file", damagedKey, kDemoPassword, 3,
             database + "the key file " + damagedKey +
                 "/vantrel.key is no key file (8 bytes, not 64), so the password of the database "
                 "user " +
                 made.login + " in vantrel.ini"},
            {"a device as key file", deviceKey, kDemoPassword, 3,
             database + "the key file " + deviceKey +
                 "/vantrel.key is no key file (no plain file), so the password of the database "
                 "user " +
                 made.login + " in vantrel.ini"},
            {"another installation's key file", otherKey, kDemoPassword, 3,
             database + "the database refused the login of its user " + made.login +
                 " (vantrel.ini [_VTLUSR_], its password read with the key file " + otherKey +
                 "/vantrel.key): "},
        };
        for (const Case& c : kCases) {
            const clienttest::ClientRun run =
                RunClient({{"--dir", c.dir, "--user", "demo", "--password-stdin", "login"},
                           std::string(c.password) + "\n"});
            const std::string label = personality + ", " + c.name + "\nstatus " +
                                      std::to_string(run.status) + "\nstderr:\n" + run.err;
            EXPECT_EQ(run.status, c.status) << label;
            const size_t at = run.err.find(c.err);
            EXPECT_NE(at, std::string::npos) << label;
            if (c.status == 3 && at != std::string::npos) {
                // The server's own words follow, then the login's result.
                const size_t reason = at + c.err.size();
                const size_t result = run.err.find(" (0x50000003)\n", reason);
                EXPECT_TRUE(result != std::string::npos && result > reason) << label;
                EXPECT_EQ(run.err.find("login refused"), std::string::npos) << label;
            }
            EXPECT_EQ(run.err.find(kDemoPassword), std::string::npos) << label;
        }
    }
}

// vantrel.ini is written in code page 1252: a server folder with a letter beyond ASCII names the
// folder on disk (in UTF-8), both for the database the login opened and for one it cannot use.
TEST(DatabaseFailureTest, TheDatabaseFileOfAFolderBeyondAscii) {
    tools::DatabaseSetup setup;
    setup.folder = (fs::current_path() / "made").string();
    setup.demo_user = "demo";
    setup.demo_password = kDemoPassword;
    const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
    const std::string here = fs::current_path().string();
    fs::create_directories(here + "/D\xC3\xA4ten");
    // Moved, not copied: a copy of the database would be another installation's copy.
    fs::rename(made.database_file, here + "/D\xC3\xA4ten/VANTREL.db");
    struct Case {
        const char* server; // in code page 1252, as the ini holds it
        int status;
        std::string line; // a line of standard output or the beginning of one of standard error
    };
    const Case kCases[] = {
        {"D\xE4ten", 0, "database:     " + here + "/D\xC3\xA4ten/VANTREL.db\n"},
        {"M\xE4ssing", 3,
         "vantrel: no database: " + here + "/M\xC3\xA4ssing/VANTREL.db cannot be used: "},
    };
    for (const Case& c : kCases) {
        const std::string dir =
            Installation(made, here + "/dir-" + std::to_string(c.status), here + "/" + c.server);
        const clienttest::ClientRun run =
            RunClient({{"--dir", dir, "--user", "demo", "--password-stdin", "login"},
                       std::string(kDemoPassword) + "\n"});
        const std::string label = std::string(c.server) + "\nstatus " + std::to_string(run.status) +
                                  "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.line), std::string::npos) << label;
    }
}

} // namespace
