// The console client's reasons for what it refuses or cannot do, each from one run of the program
// against a fresh demo database: a new password too long to be stored, a job server whose
// computer name is too long for its claim, an installation folder that does not exist, a folder
// name with more behind it, and the functions that end before they hand the terminal a command
// it cannot carry out.
#include "client_program.h"

#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::DemoCall;
using clienttest::Describe;
using clienttest::kDemoPassword;

class ClientReasonsTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientReasonsTest, EachRefusalSaysWhy) {
    const std::string password = kDemoPassword;
    const auto newPassword = [&password](size_t length) {
        const std::string typed(length, 'x');
        return password + "\n" + typed + "\n" + typed;
    };
    const std::string tooLong = "vantrel: the new password is refused: a password has at most 31 "
                                "characters; the password is not changed\n";
    struct Case {
        const char* name;
        ClientCall call;
        int status;
        std::string err; // a part of standard error
        std::string out; // a part of standard output
    };
    const Case kCases[] = {
        {"a new password of 32 characters", DemoCall({"passwd"}, newPassword(32)), 10, tooLong, ""},
        {"a new password of 1,024 characters", DemoCall({"passwd"}, newPassword(1024)), 10, tooLong,
         ""},
        {"a computer name too long for the job claim",
         DemoCall(
             {"jobserver", "--until-idle", "1", "--", "-DCOMPUTERNAME=" + std::string(80, 'c')},
             password),
         8, "vantrel: the job server did not start: the job claim " + std::string(80, 'c') + ".",
         ""},
        {"an installation folder that does not exist",
         ClientCall({"--dir", m_dir + "/nosuch", "--user", "demo", "--password-stdin", "login"},
                    password + "\n"),
         3, "vantrel: no database: " + m_dir + "/nosuch is no folder (No such file or directory)\n",
         ""},
        {"a folder name with more behind it",
         DemoCall({"select", "ELEMENT; DROP TABLE ELEMENT", "--limit", "1"}, password), 7,
         "vantrel: no folder ELEMENT; DROP TABLE ELEMENT (", ""},
        {"a copy to the local store without an argument",
         DemoCall({"call", "___CopyFilesToLocal"}, password), 0,
         "[client] cannot copy files to a local store\n", "___CopyFilesToLocal -> -1\n"},
        {"a default printer without an argument", DemoCall({"call", "___SetPrinter"}, password), 0,
         "[client] cannot set the default printer\n", "___SetPrinter -> -1\n"},
        // Refused by its length before the cipher is asked, as a new password is.
        {"a login password of 32 characters", DemoCall({"login"}, std::string(32, 'x')), 1,
         "vantrel: login refused: unknown user or wrong password", ""},
    };
    for (const Case& c : kCases) {
        const ClientRun run = clienttest::RunClient(c.call);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << Describe(run);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << "\n" << Describe(run);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.name << "\n" << Describe(run);
    }
    // The cipher was never asked to take the long passwords; the old one stays.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_EQ(log.find("Crypting not successfull"), std::string::npos) << log;
    EXPECT_EQ(clienttest::RunAsDemo({"login"}, password).status, 0);
}

// The shell's file commands say what they could not do: an entry whose name the system cannot
// name (made outside the system, "\\" in it, or a letter beyond the code page) is told in the
// error log and the others are handled; a name too long to be made is told too. The sentinel
// stays.
TEST_F(ClientReasonsTest, EachFileCommandSaysWhatItCouldNotDo) {
    const std::string dir = m_dir + "/";
    const std::string unnamed = "m\\x.txt"; // "m?x.txt" to the system
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 10);
    for (const char* folder : {"sentinel", "rmd", "old", "cp", "mv", "cpdst", "mvdst"})
        fs::create_directories(dir + folder);
    testsupport::WriteFile(dir + "sentinel/keep.txt", "sentinel");
    for (const char* file : {"plain.txt", "m\\x.txt"})
        testsupport::WriteFile(dir + "rmd/" + file, "r");
    for (const char* file : {"old.txt", "\xCE\xA9ld.txt", "new.txt"})
        testsupport::WriteFile(dir + "old/" + file, "o");
    fs::last_write_time(dir + "old/old.txt", old);
    fs::last_write_time(dir + "old/\xCE\xA9ld.txt", old);
    for (const char* folder : {"cp/", "mv/"})
        for (const std::string& file : {std::string("a.txt"), unnamed, std::string("z.txt")})
            testsupport::WriteFile(dir + folder + file, "w");
    struct Case {
        std::string line;
        const char* answer;
        std::vector<std::string> logged; // parts of the error log
        std::vector<std::string> gone;   // files that went or were made elsewhere
        std::vector<std::string> kept;   // files that stay
    };
    const Case kCases[] = {
        {"rmdir(-s rmd)",
         "___Shell -> -1",
         {"rmdir(-s ...): \"rmd/m?x.txt\" not removed: the system cannot name it",
          "rmdir(-s ...): \"rmd\" not removed: Directory not empty"},
         {"rmd/plain.txt"},
         {"rmd/" + unnamed}},
        {"rm_old(0 old/*.txt)",
         "___Shell -> 0",
         {"could not examine file: old/?ld.txt (Invalid or incomplete multibyte or wide "
          "character)"},
         {"old/old.txt"},
         {"old/new.txt", "old/\xCE\xA9ld.txt"}},
        {"cpwild(cp/*.txt cpdst)",
         "___Shell -> -1",
         {"cpwild: \"cp/m?x.txt\" passed over: the system cannot name it",
          "cpwild(\"cp/*.txt\" \"cpdst\") -> -1"},
         {},
         {"cpdst/a.txt", "cpdst/z.txt", "cp/" + unnamed}},
        {"mvwild(mv/*.txt mvdst)",
         "___Shell -> -1",
         {"mvwild: \"mv/m?x.txt\" passed over: the system cannot name it"},
         {"mv/a.txt", "mv/z.txt"},
         {"mvdst/a.txt", "mvdst/z.txt", "mv/" + unnamed}},
        {"wr(" + std::string(252, 'n') + ".txt) hi",
         "___Shell -> -1",
         {std::string(252, 'n') + ".txt : File name too long",
          "___Shell: \"wr(" + std::string(252, 'n') + ".txt)...\" open Error "},
         {},
         {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        std::remove((dir + "errlog.err").c_str());
        const ClientRun run = AsDemo({"shell", c.line});
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.answer) << Describe(run);
        const std::string log = testsupport::ReadFile(dir + "errlog.err");
        for (const std::string& part : c.logged)
            EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
        for (const std::string& file : c.gone)
            EXPECT_FALSE(fs::exists(dir + file)) << file;
        for (const std::string& file : c.kept)
            EXPECT_TRUE(fs::exists(dir + file)) << file;
        EXPECT_EQ(testsupport::ReadFile(dir + "sentinel/keep.txt"), "sentinel");
    }
}

// The export's refusals of its output folder and name are told on the client's status line, not
// only in the error log; a selection made without an element to select from says why.
TEST_F(ClientReasonsTest, TheExportsRefusalsAndAnEmptySelectionSayWhy) {
    const std::string key = clienttest::DemoElementKey("Export demo 1", kDemoPassword);
    ASSERT_FALSE(key.empty());
    const std::string collect =
        "___Selection(Crea S); ___Selection(Add S); ___ExportDlg(S EXP -NoExecute); ";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* answer;
        const char* status; // the status line, or null
        const char* logged; // a part of the error log
    };
    const Case kCases[] = {
        {"an output folder the system cannot name",
         {"--key", key, "call", "___ShellnoSubst",
          collect + "___Map(set EXP outputDirectory=\xCE\xA9ziel); ___ExportExecute(EXP)"},
         "___ShellnoSubst -> 3",
         "[client] status: No package folder is made: the folder of ?ziel/export_",
         "No package folder is made: the folder of ?ziel/export_"},
        {"a name with a backslash",
         {"--key", key, "call", "___ShellnoSubst",
          collect + "___Map(set EXP outputFileName=na\\me); ___ExportExecute(EXP)"},
         "___ShellnoSubst -> 3",
         "[client] status: Export data object EXP: outputFileName \"na\\me\" is no plain name!",
         "Export data object EXP: outputFileName \"na\\me\" is no plain name!"},
        {"a selection without an element",
         {"call", "___Selection", "Crea S"},
         "___Selection -> -1",
         nullptr,
         "___Selection(Crea S): Create: no folder to select from: the call has no element"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::remove((m_dir + "/errlog.err").c_str());
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.answer) << Describe(run);
        if (c.status != nullptr) {
            EXPECT_NE(run.err.find(c.status), std::string::npos) << Describe(run);
        }
        const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// A first login on a database file that cannot be written (the user has read permission only)
// cannot make the user's configuration: the client says so with the database's reason.
TEST_F(ClientReasonsTest, AFirstLoginOnAReadOnlyDatabaseSaysWhy) {
    const auto open = fs::perms::all;
    fs::permissions(fs::current_path(), open, fs::perm_options::add);
    fs::permissions(m_dir, open, fs::perm_options::add);
    fs::permissions(m_made.database_file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
        if (entry.path() != fs::path(m_made.database_file))
            fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_write,
                            fs::perm_options::add);
    }
    const std::string err = m_dir + "/login.err";
    const int status = testsupport::RunUnprivileged([&err] {
        const ClientRun run = clienttest::RunAsDemo({"login"}, kDemoPassword);
        testsupport::WriteFile(err, run.err);
        return run.status;
    });
    EXPECT_EQ(status, 5);
    EXPECT_EQ(testsupport::ReadFile(err),
              "vantrel: the configuration cannot be initialised or read: Failed to update the "
              "database because it is read-only. (0x50000004)\n");
}

// --dir is found as every name on disk is: a folder whose name differs only in the case of its
// letters is the installation folder ("prüf/INST" for "Prüf/inst", here a link to the demo
// database's folder).
TEST_F(ClientReasonsTest, TheInstallationFolderIsFoundWithoutRegardToCase) {
    const fs::path base = fs::path(m_dir).parent_path();
    fs::create_directories(base / "Pr\xC3\xBC"
                                  "f");
    fs::create_directory_symlink(m_dir, base / "Pr\xC3\xBC"
                                               "f/inst");
    const ClientRun run =
        clienttest::RunClient(ClientCall({"--dir",
                                          (base / "pr\xC3\xBC"
                                                  "f/INST")
                                              .string(),
                                          "--user", "demo", "--password-stdin", "login"},
                                         std::string(kDemoPassword) + "\n"));
    EXPECT_EQ(run.status, 0) << Describe(run);
}

} // namespace
