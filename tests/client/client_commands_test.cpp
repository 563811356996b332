// The console client run as a program against a fresh database: its commands through the server
// module, their output and their exit statuses.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "platform/com/com_bstr.h"
#include "platform/os/registry.h"
#include "support/disk_names.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "support/unprivileged.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <gnu/libc-version.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunClient;
using testsupport::Lines;

constexpr const char* kClassKey = "CLSID\\{279CE5E6-CAF0-4A70-829F-BBC8AA108A1D}\\InprocServer32";

// The built server module, beside the client's folder.
std::string ModuleFile() {
    return std::filesystem::canonical(
               std::filesystem::path(clienttest::ClientProgram()).parent_path().parent_path() /
               "libvantrel.so")
        .string();
}

// The default value of a key below HKEY_CLASSES_ROOT of the runs' registry store, or "(missing)".
std::string RegisteredValue(const std::string& path) {
    setenv("VANTREL_REGISTRY", clienttest::RegistryFile().c_str(), 1);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(missing)";
    char data[4096] = {};
    DWORD size = sizeof data - 1;
    const LSTATUS status =
        RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(data) : "(missing)";
}

class ClientCommandsTest : public clienttest::DemoDatabaseTest {
protected:
    // The demo user's call: the installation folder, the user, the password on standard input.
    ClientRun AsDemo(std::vector<std::string> args, const std::string& input = kDemoPassword,
                     clienttest::Environment env = {}) {
        return clienttest::RunAsDemo(args, input, std::move(env));
    }

    // Runs the statements as the database's server login.
    void Execute(const std::vector<std::string>& statements) {
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        for (const std::string& statement : statements)
            connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
    }
};

TEST_F(ClientCommandsTest, LoginTellsEachOutcomeByItsStatus) {
    std::filesystem::create_directory("empty");
    std::filesystem::create_directory("unconnected");
    testsupport::WriteFile("unconnected/vantrel.ini", "[CONNECT]\n");
    testsupport::WriteFile("notalib.so", "this is no library\n");
    Dl_info libc = {};
    // The C library itself (a function that no sanitizer runtime stands in for).
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &libc), 0);
    const std::string empty = (std::filesystem::current_path() / "empty").string();
    struct Case {
        const char* name;
        ClientCall call;
        int status;
        const char* out; // a line of standard output, or null
        const char* err; // a part of standard error, or null
    };
    // The database the session opened, by its file.
    const std::string database =
        "database:     " + std::filesystem::absolute(m_made.database_file).string();
    const std::string refused = "vantrel: login refused: unknown user or wrong password";
    const std::string noIni =
        "vantrel: no database: " + empty + " holds no vantrel.ini (0x50000001)";
    const Case kCases[] = {
        {"password on standard input",
         {{"--dir", m_dir, "--user", "demo", "--password-stdin", "login"}, "Demo-Pass-1\n"},
         0,
         "user id:      demo",
         nullptr},
        {"password in VANTREL_PASSWORD",
         {{"--dir", m_dir, "login"},
          "",
          {{"VANTREL_PASSWORD", kDemoPassword}, {"VANTREL_USER", "demo"}}},
         0,
         "version:      5,7,1,22",
         nullptr},
        {"the database file",
         {{"--dir", m_dir, "--user", "demo", "--password-stdin", "login"}, "Demo-Pass-1\n"},
         0,
         database.c_str(),
         nullptr},
        {"wrong password",
         {{"--dir", m_dir, "--user", "demo", "--password-stdin", "login"}, "not-it\n"},
         1,
         nullptr,
         refused.c_str()},
        {"unknown user, the same words",
         {{"--dir", m_dir, "--user", "nobody", "--password-stdin", "login"}, "Demo-Pass-1\n"},
         1,
         nullptr,
         refused.c_str()},
        {"--auto sends the marker, which this vantrel.ini does not accept",
         {{"--dir", m_dir, "--user", "demo", "--auto", "login"}},
         1,
         nullptr,
         refused.c_str()},
        {"no password source",
         {{"--dir", m_dir, "--user", "demo", "login"}},
         2,
         nullptr,
         "VANTREL_PASSWORD"},
        {"no vantrel.ini",
         {{"--dir", empty, "--user", "demo", "--password-stdin", "login"}, "x\n"},
         3,
         nullptr,
         noIni.c_str()},
        {"a vantrel.ini without a connection",
         {{"--dir", "unconnected", "--user", "demo", "--password-stdin", "login"}, "x\n"},
         3,
         nullptr,
         "vantrel: no database: vantrel.ini gives no connection in [CONNECT] CONNECTSTRING "
         "(0x50000001)"},
        {"start options reach the login: -web",
         {{"--dir", empty, "--user", "demo", "--password-stdin", "login", "--", "-x", "-web"},
          "x\n"},
         3,
         nullptr,
         "(0xD0000001)"},
        {"a file that is no library",
         {{"--module", "notalib.so", "--user", "demo", "--password-stdin", "login"}, "x\n"},
         6,
         nullptr,
         "notalib.so"},
        {"a library without the exports",
         {{"--module", libc.dli_fname, "--user", "demo", "--password-stdin", "login"}, "x\n"},
         6,
         nullptr,
         "has no export DllGetClassObject"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = RunClient(c.call);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << Describe(run);
        if (c.out != nullptr) {
            const std::vector<std::string> lines = Lines(run.out);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.out), lines.end()) << c.name << "\n"
                                                                                 << Describe(run);
        }
        if (c.err != nullptr) {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << "\n" << Describe(run);
        }
        EXPECT_EQ(run.err.find(kDemoPassword), std::string::npos) << c.name;
        EXPECT_EQ(run.out.find(kDemoPassword), std::string::npos) << c.name;
    }
    // The refusal's log line names the user but never the password.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find("invalid login of demo"), std::string::npos) << log;
    EXPECT_EQ(log.find("not-it"), std::string::npos) << log;
}

TEST_F(ClientCommandsTest, SelectListsTheFolderThroughItsSelection) {
    // The demo's own drawings make way for these.
    Execute({"DELETE FROM ELEMENT",
             "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION) VALUES "
             "(1001, 'DEMO.DRAWING', 'Bracket', 'steel  ')",
             "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION) VALUES "
             "(1002, 'DEMO.DRAWING', 'Flange', NULL)",
             "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION) VALUES "
             "(1003, 'DEMO.DRAWING', 'Gear', 'two\tparts')"});
    const std::string header = "QELKEY\tENTITY_TYPE\tNAME\tDESCRIPTION\tFILE_TYPE\tFILE_EXT\t"
                               "FILE_UTC\tFILE_SIZE\tFILE_PROPS_DIRTY\tNEWER_VERSION_EXISTS\t"
                               "FILE_ORIG_AT\tFILE_ORIG_TO\tOWNER\tOWNER_GROUP\tRIGHTS\tFILE_NAME\t"
                               "STATUSKEY\tSTATUS_CHG_USER\tSTATUS_CHG_DATE\tCHECKED_1_BY\t"
                               "SHORT_DESC\tLONG_DESC\tS_NOTE\tCREATE_DATE\tCREATE_USER\tIDENT";
    const auto cells = std::count(header.begin(), header.end(), '\t');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> names; // the NAME of each listed record, in any order
        const char* count;
    };
    const Case kCases[] = {
        {"every record", {"select", "ELEMENT"}, {"Bracket", "Flange", "Gear"}, "3 records"},
        {"the first two", {"select", "ELEMENT", "--limit", "2"}, {"", ""}, "2 of 3 records"},
        {"a condition", {"select", "element", "NAME='Gear'"}, {"Gear"}, "1 record"},
        {"no match", {"select", "ELEMENT", "NAME='Shaft'"}, {}, "0 records"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << Describe(run);
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), c.names.size() + 2) << c.name << "\n" << Describe(run);
        EXPECT_EQ(lines.front(), header) << c.name;
        EXPECT_EQ(lines.back(), c.count) << c.name;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i)
            EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), cells)
                << c.name << ": one cell per field in " << lines[i];
        for (const std::string& name : c.names) {
            const std::string cells = "\tDEMO.DRAWING\t" + name + "\t";
            EXPECT_TRUE(name.empty() || std::any_of(lines.begin(), lines.end(),
                                                    [&](const std::string& line) {
                                                        return line.find(cells) !=
                                                               std::string::npos;
                                                    }))
                << c.name << ": " << name << "\n"
                << Describe(run);
        }
    }
    const ClientRun bracket = AsDemo({"select", "ELEMENT", "NAME='Bracket'"});
    EXPECT_NE(bracket.out.find("\tBracket\tsteel\t"), std::string::npos)
        << "a value's trailing blanks are cut\n"
        << Describe(bracket);
    const ClientRun gear = AsDemo({"select", "ELEMENT", "NAME='Gear'"});
    EXPECT_NE(gear.out.find("\tGear\ttwo parts\t"), std::string::npos)
        << "a tab inside a value stays inside its cell\n"
        << Describe(gear);
}

TEST_F(ClientCommandsTest, SelectAlignsItsColumnsAtATerminal) {
    Execute({"DELETE FROM ELEMENT",
             "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES "
             "(1001, 'DEMO.DRAWING', 'Bracket')",
             "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES "
             "(1002, 'DEMO.DRAWING', 'Gear')"});
    const ClientRun run = clienttest::RunClientAtTerminal(
        clienttest::DemoCall({"select", "ELEMENT", "--limit", "1"}, kDemoPassword));
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << Describe(run);
    EXPECT_EQ(lines[0].rfind(" QELKEY     | ENTITY_TYPE  | NAME    | DESCRIPTION |", 0), 0u)
        << Describe(run);
    EXPECT_EQ(lines[1].rfind("------------+--------------+---------+-------------+", 0), 0u)
        << Describe(run);
    EXPECT_EQ(lines[2].rfind(" 1001.00000 | DEMO.DRAWING | Bracket |             |", 0), 0u)
        << Describe(run);
    EXPECT_EQ(lines[3], "1 of 2 records") << Describe(run);
}

TEST_F(ClientCommandsTest, SelectOfTheEventLogShowsTheLogins) {
    ASSERT_EQ(AsDemo({"login"}).status, 0);
    const ClientRun run = AsDemo({"select", "VTL_LOG", "LOG_SOURCE='VTL_LOGIN'"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << "the earlier login and this one\n" << Describe(run);
    EXPECT_EQ(lines[0].substr(0, 16), "QELKEY\tLOG_DATA\t");
    for (const std::string& row : {lines[1], lines[2]})
        EXPECT_NE(row.find("\tdemo\tDEMO\tdemo\t"), std::string::npos) << row;
    EXPECT_EQ(lines[3], "2 records");
}

TEST_F(ClientCommandsTest, FolderAndSelectionFailuresGiveSeven) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* err;
    };
    const Case kCases[] = {
        {"unknown folder", {"select", "NO_SUCH_FOLDER"}, "vantrel: no folder NO_SUCH_FOLDER ("},
        // The UTF-8 of the command line goes to the server in its code page and comes back once.
        {"unknown folder beyond ASCII",
         {"select", "\xC3\x84LEMENT"},
         "vantrel: no folder \xC3\x84LEMENT ("},
        // A condition that would end its clause is refused with the reason.
        {"a condition that would end its clause",
         {"select", "ELEMENT", "1=1) OR (1=1"},
         "vantrel: the selection of ELEMENT failed (0x80004005): the condition does not stay one "
         "condition (it holds a \";\", a comment, or a bracket or quote without its partner): "
         "1=1) OR (1=1\n"},
        {"a condition that would end its clause and comment out the rest",
         {"select", "ELEMENT", "1=1) --"},
         "vantrel: the selection of ELEMENT failed (0x80004005): the condition does not stay one "
         "condition (it holds a \";\", a comment, or a bracket or quote without its partner): "
         "1=1) --\n"},
        {"a condition that would end its clause through a quoted name",
         {"select", "DEMO_DOCUMENT", "[a'] = 1) OR (1=1) OR ([b'] = 1"},
         "vantrel: the selection of DEMO_DOCUMENT failed (0x80004005): the condition does not "
         "stay one condition"},
        // A condition the database refuses is told with the database's own message.
        {"a condition the database cannot read",
         {"select", "ELEMENT", "NAME = = 'x'"},
         "vantrel: the selection of ELEMENT failed (0x80004005): Incorrect syntax near '='.\n"},
        {"a column that does not exist",
         {"select", "ELEMENT", "NOSUCH = 1"},
         "vantrel: the selection of ELEMENT failed (0x80004005): Invalid column name "
         "'NOSUCH'.\n"},
        {"a column that does not exist in a substitution's condition",
         {"subst", "--folder", "ELEMENT", "--where", "NOSUCH = 1", "x"},
         "vantrel: the selection of ELEMENT failed (0x80004005): Invalid column name "
         "'NOSUCH'.\n"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, 7) << c.name << "\n" << Describe(run);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << "\n" << Describe(run);
    }
    // The error log tells the refused condition's reason too.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find("Selection DoUpdate: Folder=ELEMENT: the condition does not stay one "
                       "condition (it holds a \";\", a comment, or a bracket or quote without "
                       "its partner): 1=1) --,"),
              std::string::npos)
        << log;
}

TEST_F(ClientCommandsTest, PasswdChangesThePasswordOfTheNextLogin) {
    const ClientRun differ =
        AsDemo({"passwd"}, std::string(kDemoPassword) + "\nNew-Pass-2\nNew-Pass-3");
    EXPECT_EQ(differ.status, 10) << Describe(differ);
    EXPECT_EQ(differ.err, "vantrel: the two new passwords differ; the password is not changed\n")
        << "no usage hint: " << Describe(differ);
    ASSERT_EQ(AsDemo({"login"}).status, 0) << "unchanged";

    const ClientRun changed =
        AsDemo({"passwd"}, std::string(kDemoPassword) + "\nNew-Pass-2\nNew-Pass-2");
    ASSERT_EQ(changed.status, 0) << Describe(changed);
    EXPECT_EQ(AsDemo({"login"}, "New-Pass-2").status, 0);
    EXPECT_EQ(AsDemo({"login"}, kDemoPassword).status, 1);
}

TEST_F(ClientCommandsTest, RegisterWritesTheModuleThatLaterRunsLoad) {
    const std::string module = ModuleFile();
    const ClientRun registered = RunClient({{"register"}});
    ASSERT_EQ(registered.status, 0) << Describe(registered);
    // The registry holds the module's file as the system names it.
    EXPECT_EQ(RegisteredValue(kClassKey), testsupport::SystemNameOf(module));

    // The registered file is the one a later run loads, unless VANTREL_MODULE names another.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::string elsewhere = "/nonexistent/libvantrel.so";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(elsewhere.c_str()),
                   static_cast<DWORD>(elsewhere.size() + 1));
    RegCloseKey(key);
    const ClientRun stale = AsDemo({"login"});
    EXPECT_EQ(stale.status, 6) << Describe(stale);
    EXPECT_NE(stale.err.find(elsewhere), std::string::npos) << Describe(stale);
    EXPECT_EQ(AsDemo({"login"}, kDemoPassword, {{"VANTREL_MODULE", module}}).status, 0);

    const ClientRun removed = RunClient({{"--module", module, "unregister"}});
    ASSERT_EQ(removed.status, 0) << Describe(removed);
    EXPECT_EQ(RegisteredValue(kClassKey), "(missing)");
    EXPECT_EQ(AsDemo({"login"}).status, 0) << "the module beside the client";
}

// A registration or its removal that cannot use the registry file says which file and why, on
// standard error and in the error log, and leaves the file as it was.
TEST(ClientRegistryTest, ARegistryThatCannotBeUsedIsToldWithItsFileAndReason) {
    namespace fs = std::filesystem;
    const std::string here = fs::current_path().string();
    testsupport::WriteFile("plain", "a file, no folder");
    fs::create_directory("folder");
    testsupport::WriteFile("garbled", "no registry\n");
    fs::create_directory("kept");
    testsupport::WriteFile("kept/registry", "");
    fs::permissions(here, fs::perms::all, fs::perm_options::add);
    // Its folder refuses a new file to anyone but root, whom the case's run gives up.
    fs::permissions("kept", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    struct Case {
        std::string registry;
        bool unprivileged; // run by a user who may read the file only
        std::string reason;
    };
    const Case kCases[] = {
        {here + "/plain/registry", false, "cannot be locked: Not a directory"},
        {here + "/folder", false, "cannot be locked: Is a directory"},
        {here + "/garbled", false, "is no registry file"},
        {here + "/kept/registry", true, "cannot be written: Permission denied"},
    };
    for (const Case& c : kCases) {
        for (const char* command : {"register", "unregister"}) {
            SCOPED_TRACE(c.registry + " " + command);
            std::remove("errlog.err");
            const std::string before = testsupport::ReadFile(c.registry);
            const ClientCall call({command}, "", {{"VANTREL_REGISTRY", c.registry}});
            ClientRun run;
            if (c.unprivileged) {
                // The child tells its standard error through a file; the earlier runs' files
                // of the program's input and output are root's.
                for (const char* file : {"client.in", "client.out", "client.err"})
                    std::remove(file);
                run.status = testsupport::RunUnprivileged([&call] {
                    const ClientRun child = RunClient(call);
                    testsupport::WriteFile("child.err", child.err);
                    return child.status;
                });
                run.err = testsupport::ReadFile("child.err");
            } else {
                run = RunClient(call);
            }
            // Nothing to remove from an empty registry is no failure.
            if (c.unprivileged && std::string(command) == "unregister") {
                EXPECT_EQ(run.status, 0) << Describe(run);
                continue;
            }
            const std::string told = "the module cannot be " + std::string(command) +
                                     "ed: the registry " + c.registry + " " + c.reason;
            EXPECT_EQ(run.status, 8) << Describe(run);
            EXPECT_NE(run.err.find(told + "\n"), std::string::npos) << Describe(run);
            EXPECT_NE(testsupport::ReadFile("errlog.err").find(told), std::string::npos);
            EXPECT_EQ(testsupport::ReadFile(c.registry), before);
        }
    }
    fs::permissions("kept", fs::perms::owner_write, fs::perm_options::add);
}

TEST(ClientCommandLineTest, HelpAndUsageErrors) {
    const ClientRun help = RunClient({{"--help"}});
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"usage: vantrel", "--password-stdin", "exit statuses",
                             "call <function> [<argument>]", "shell [<line>]", "--key QELKEY"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << Describe(help);

    const std::vector<std::vector<std::string>> kUsageErrors = {
        {},
        {"frobnicate"},
        {"--verbose", "login"},
        {"--password", "secret", "login"},
        {"select"},
        {"select", "ELEMENT", "--limit", "0"},
        {"select", "ELEMENT", "--limit", "ten"},
        {"login", "surplus"},
    };
    for (const std::vector<std::string>& args : kUsageErrors) {
        const ClientRun run = RunClient({args});
        std::string joined;
        for (const std::string& word : args)
            joined += word + " ";
        EXPECT_EQ(run.status, 2) << joined << "\n" << Describe(run);
        EXPECT_EQ(run.err.rfind("vantrel: ", 0), 0u) << joined << "\n" << Describe(run);
        EXPECT_EQ(run.err.find("secret"), std::string::npos) << "the refused word is not repeated";
    }
}

// An answer that cannot be written (standard output on a full disk) is a failure, told on
// standard error.
TEST(ClientCommandLineTest, AnAnswerThatCannotBeWrittenFails) {
    std::vector<std::string> words{clienttest::ClientProgram(), "--help"};
    std::vector<char*> argv = clienttest::ArgumentVector(words);
    const pid_t child = fork();
    if (child == 0) {
        clienttest::PrepareChildEnvironment({});
        const int full = open("/dev/full", O_WRONLY);
        const int err = open("help.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (full < 0 || err < 0 || dup2(full, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(words[0].c_str(), argv.data());
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 8) << status;
    EXPECT_NE(testsupport::ReadFile("help.err").find("vantrel: the answer cannot be written"),
              std::string::npos)
        << testsupport::ReadFile("help.err");
}

TEST(ClientCommandLineTest, UsageErrorsQuoteTheWordsAsTheUserTypedThem) {
    struct Case {
        std::vector<std::string> args; // UTF-8, as a terminal sends them
        const char* err;
    };
    const Case kCases[] = {
        {{"--d\xC3\xAFr", "x", "login"}, "unknown option \"--d\xC3\xAFr\""},
        {{"l\xC3\xB6gin"}, "unknown command \"l\xC3\xB6gin\""},
        {{"--l\xC3\xAFmit", "5", "select", "ELEMENT"}, "unknown option \"--l\xC3\xAFmit\""},
        {{"--f\xC3\xB6lder", "F", "subst", "x"}, "unknown option \"--f\xC3\xB6lder\""},
        // Characters that code page 1252 lacks are quoted as typed too.
        {{"--\xD0\xB4\xD0\xB8\xD1\x80", "x", "login"},
         "unknown option \"--\xD0\xB4\xD0\xB8\xD1\x80\""},
        {{"select", "ELEMENT", "--limit", "zehn\xE2\x82\xAC"},
         "--limit needs a positive number, not \"zehn\xE2\x82\xAC\""},
        {{"login", "\xC3\xBC"
                   "berz\xC3\xA4hlig"},
         "too many arguments for login: \"\xC3\xBC"
         "berz\xC3\xA4hlig\""},
    };
    for (const Case& c : kCases) {
        const ClientRun run = RunClient({c.args});
        EXPECT_EQ(run.status, 2) << c.err << "\n" << Describe(run);
        EXPECT_EQ(run.err, "vantrel: " + std::string(c.err) + " (vantrel --help shows the usage)\n")
            << Describe(run);
    }
}

} // namespace
