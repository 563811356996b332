// The set-up tool "vantrel-db" run as a program: the demo user's password from
// VANTREL_DEMO_PASSWORD, which the console client's login then takes, and one that code page
// 1252 cannot hold, refused before anything is written; installation folders whose names hold
// letters beyond ASCII, which the ini names relative to its own folder, and one the system cannot
// name, refused; the key range's option refused with the range it takes, the range's use shown,
// and a set-up that fails leaving nothing it made and showing no summary.
#include "support/disk_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string err;
};

// The build's folder on disk, which holds the module, "tools/vantrel-db" and "client/vantrel".
fs::path BuildFolder() {
    return testsupport::ModuleFolder();
}

// A program of the build as a word of a shell command (its path may hold blanks).
std::string Program(const char* name) {
    return "'" + (BuildFolder() / name).string() + "'";
}

// Runs the shell command with its standard error caught (its output stays in out.txt).
ProgramRun RunCommand(const std::string& command) {
    const int status = std::system((command + " >out.txt 2>err.txt").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFile("err.txt")};
}

std::string SetUpTool() {
    return (BuildFolder() / "tools/vantrel-db").string();
}

// The set-up tool making the folder's database with the demo password (UTF-8, as typed).
ProgramRun Init(const std::string& folder, const std::string& password) {
    setenv("VANTREL_DEMO_PASSWORD", password.c_str(), 1);
    const ProgramRun run = RunCommand(Program("tools/vantrel-db") + " init '" + folder + "'");
    unsetenv("VANTREL_DEMO_PASSWORD");
    return run;
}

// The demo user's login with the client on the folder's database (the password as typed).
int Login(const std::string& folder, const std::string& password) {
    testsupport::WriteFile("password.txt", password + "\n");
    return RunCommand("VANTREL_REGISTRY=registry " + Program("client/vantrel") + " --dir '" +
                      folder + "' --user demo --password-stdin login <password.txt")
        .status;
}

TEST(VantrelDbProgram, TheDemoPasswordIsTakenInCodePage1252OrRefusedBeforeAnythingIsWritten) {
    if (!fs::exists(BuildFolder() / "tools/vantrel-db"))
        GTEST_SKIP() << "this build has no set-up tool";
    struct Case {
        const char* name;
        const char* password; // UTF-8
    };
    const Case kRefused[] = {
        {"Cyrillic", "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"}, // Пароль
        {"one Greek letter", "Pass\xCE\xA9word"},
        {"not UTF-8", "Gr\xFC\xDF"
                      "e"},
    };
    for (const Case& c : kRefused) {
        const ProgramRun run = Init("db", c.password);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, "vantrel-db: the password in VANTREL_DEMO_PASSWORD is refused: a "
                           "password holds only characters of code page 1252 (Western European "
                           "letters, digits and signs); nothing is written\n")
            << c.name;
        EXPECT_FALSE(fs::exists("db")) << c.name;
    }

    // Letters of the code page, typed as UTF-8, log in as typed.
    const std::string latin = "Gr\xC3\xBC\xC3\x9F"
                              "e-\xE2\x82\xAC"; // Grüße-€
    const ProgramRun made = Init("db", latin);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(Login("db", latin), 0);
}

TEST(VantrelDbProgram, AFolderWithLettersOfTheCodePageWorksAndOneBeyondItIsRefused) {
    if (!fs::exists(BuildFolder() / "tools/vantrel-db"))
        GTEST_SKIP() << "this build has no set-up tool";
    struct Case {
        const char* folder; // UTF-8, as typed
        const char* named;  // the folder's last names as the ini holds them (code page 1252)
    };
    const Case kNamed[] = {
        {"Pr\xC3\xBC"
         "f/inst",
         "/Pr\xFC"
         "f/inst"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e/\xC3\x9C"
         "bung Demo",
         "/Gr\xF6\xDF"
         "e/\xDC"
         "bung Demo"},
    };
    for (const Case& c : kNamed) {
        const ProgramRun made = Init(c.folder, "Demo-1");
        ASSERT_EQ(made.status, 0) << c.folder << ": " << made.err;
        // The ini names the database and the data folder relative to its own folder.
        const std::string ini = testsupport::ReadFile(std::string(c.folder) + "/vantrel.ini");
        for (const char* line :
             {"DATPATH=$(DATPATH:-./)",
              "CONNECTSTRING=Provider=SQLOLEDB;Data Source=./;Initial Catalog=VANTREL"})
            EXPECT_NE(ini.find(line), std::string::npos) << c.folder << ": " << line << "\n" << ini;
        EXPECT_EQ(ini.find(c.named), std::string::npos) << c.folder << "\n" << ini;
        EXPECT_EQ(Login(c.folder, "Demo-1"), 0) << c.folder;
    }

    // A Cyrillic letter, and a name that is no UTF-8: refused before anything is made.
    const struct {
        const char* folder;
        const char* cause;
    } kUnnamed[] = {
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80/inst", // Пример
         "its name holds a character outside code page 1252"},
        {"Gr\xFC\xDF"
         "e/inst",
         "its name holds bytes that are not UTF-8"},
        {"what?/inst", "its name holds \"?\""},
    };
    for (const auto& c : kUnnamed) {
        const ProgramRun run = Init(c.folder, "Demo-1");
        EXPECT_EQ(run.status, 1) << c.folder << ": " << run.err;
        EXPECT_NE(run.err.find(std::string("cannot be named by the system: ") + c.cause),
                  std::string::npos)
            << c.folder << ": " << run.err;
        EXPECT_FALSE(fs::exists(fs::path(c.folder).parent_path())) << c.folder;
    }
}

// A folder whose name ends with a blank works: the ini names the database relative to the
// folder, so the database is found there and the login works. A sentinel beside it stays.
TEST(VantrelDbProgram, AFolderWhoseNameEndsWithABlankWorks) {
    if (!fs::exists(BuildFolder() / "tools/vantrel-db"))
        GTEST_SKIP() << "this build has no set-up tool";
    fs::create_directories("Ende");
    testsupport::WriteFile("Ende/keep.txt", "sentinel");
    for (const char* folder : {"Ende ", "Ende/inst "}) {
        SCOPED_TRACE(folder);
        const ProgramRun made = Init(folder, "Demo-1");
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string ini = testsupport::ReadFile(std::string(folder) + "/vantrel.ini");
        const std::string line =
            "CONNECTSTRING=Provider=SQLOLEDB;Data Source=./;Initial Catalog=VANTREL";
        EXPECT_NE(ini.find(line), std::string::npos) << ini;
        EXPECT_EQ(Login(folder, "Demo-1"), 0);
    }
    EXPECT_EQ(testsupport::ReadFile("Ende/keep.txt"), "sentinel");
}

TEST(VantrelDbProgram, AKeyRangeIsAWholeNumberFrom1To9999AndItsUseIsShown) {
    if (!fs::exists(SetUpTool()))
        GTEST_SKIP() << "this build has no set-up tool";
    for (const char* range : {"0", "10000", "-1", "abc", "5x", " 5", "+7", "5 ", ""}) {
        const ProgramRun run =
            RunCommand(Program("tools/vantrel-db") + " init db --key-range '" + range + "'");
        EXPECT_EQ(run.status, 2) << range;
        EXPECT_NE(run.err.find(std::string("the key range '") + range +
                               "' is refused: a key range is a whole number from 1 to 9,999\n"),
                  std::string::npos)
            << range << ": " << run.err;
        EXPECT_FALSE(fs::exists("db")) << range;
    }
    const ProgramRun twice =
        RunCommand(Program("tools/vantrel-db") + " init db --key-range 5 --key-range 6");
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("vantrel-db: --key-range is given more than once\n"),
              std::string::npos)
        << twice.err;
    EXPECT_FALSE(fs::exists("db"));
    ASSERT_EQ(Init("db", "Demo-1").status, 0);
    ASSERT_EQ(RunCommand(Program("tools/vantrel-db") + " init five --key-range 05").status, 0);
    EXPECT_NE(testsupport::ReadFile("out.txt").find(
                  "key range:   5 (new records take the keys from 50,000,001 to 59,999,999)\n"),
              std::string::npos)
        << testsupport::ReadFile("out.txt");
    const ProgramRun keys = RunCommand(Program("tools/vantrel-db") + " keys five");
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(testsupport::ReadFile("out.txt"), "database:    five/VANTREL.db\n"
                                                "key range:   5 (keys 50,000,001 to 59,999,999)\n"
                                                "last key:    50,000,000\n"
                                                "used:        0 of 9,999,999 keys (0.0%), "
                                                "9,999,999 left\n");
}

// The folder holds a folder where the database keeps its sessions: the database made cannot be
// opened, so the set-up fails with the reason, shows no summary and removes what it made.
TEST(VantrelDbProgram, ASetUpThatFailsRemovesWhatItMadeAndShowsNoSummary) {
    if (!fs::exists(SetUpTool()))
        GTEST_SKIP() << "this build has no set-up tool";
    fs::create_directories("db/VANTREL.db-sessions");
    const ProgramRun run = Init("db", "Demo-1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot be opened"), std::string::npos) << run.err;
    EXPECT_EQ(testsupport::ReadFile("out.txt"), "");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("db"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"VANTREL.db-sessions"});
}

// The set-up blocks on its key file (a pipe no one writes) once the database is made: a signal
// that stops it there leaves nothing it made. What a set-up stopped without a chance to undo
// itself (kill -9) leaves is named by the next one, with what to remove.
TEST(VantrelDbProgram, ASetUpStoppedBySignalRemovesWhatItMadeAndLeftoversAreNamed) {
    if (!fs::exists(SetUpTool()))
        GTEST_SKIP() << "this build has no set-up tool";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove_all("db");
        fs::create_directory("db");
        ASSERT_EQ(mkfifo("db/vantrel.key", 0600), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("VANTREL_DEMO_PASSWORD", "Demo-1", 1);
            const std::string tool = SetUpTool();
            execl(tool.c_str(), tool.c_str(), "init", "db", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int waited = 0; waited < 60000 && !fs::exists("db/VANTREL.db"); waited += 10)
            usleep(10000);
        EXPECT_TRUE(fs::exists("db/VANTREL.db"));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator("db"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"vantrel.key"});
    }

    struct Leftover {
        const char* database; // null: none
        const char* ini;      // null: none
        const char* named;
    } const kLeftovers[] = {
        {"x", nullptr, "exists already without the file "},
        {nullptr, "[CONNECT]\n", "exists already without the database "},
        {"x", "", "that names no database exist already"},
    };
    for (const Leftover& l : kLeftovers) {
        SCOPED_TRACE(l.named);
        fs::remove_all("left");
        fs::create_directory("left");
        if (l.database)
            testsupport::WriteFile("left/VANTREL.db", l.database);
        if (l.ini)
            testsupport::WriteFile("left/vantrel.ini", l.ini);
        const ProgramRun run = Init("left", "Demo-1");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(l.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("an unfinished set-up left"), std::string::npos) << run.err;
    }
}

} // namespace
