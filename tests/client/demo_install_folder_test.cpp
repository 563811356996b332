// The console client and the demonstration run from installation folders whose names have
// capital letters (the build "MiXed/Build") or letters of code page 1252 beyond ASCII and blanks
// ("Neuer Ordner/Prüfung/Übung", the working folder "Prüf/Übung Demo"): the menus, procedure
// files, plug-ins and text dictionaries that the demo configuration names below the installation
// folder are found, the module registered there is loaded, the dropped mail message is saved, and
// a login leaves no error. A folder the system cannot name (a Cyrillic letter, "?", "\", bytes
// that are not UTF-8) is refused at the start, before anything is written, quoted as typed and
// with its cause.
#include "client_program.h"

#include "platform/com/code_page.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::Describe;

// The file linked into the folder under its own name (copied where no link can be made).
void Place(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    fs::create_hard_link(file, folder / file.filename(), error);
    if (error)
        fs::copy_file(file, folder / file.filename());
}

// The client program, the module and what lies beside it in the folder (UTF-8, below the test's
// own folder): the paths of the loaded files keep the folder's name (a link to a folder would be
// resolved).
ClientCall FromFolder(const fs::path& folder, std::vector<std::string> args,
                      std::string input = "") {
    const fs::path build = fs::path(clienttest::ClientProgram()).parent_path().parent_path();
    if (!fs::exists(folder)) {
        fs::create_directories(folder / "client");
        for (const fs::directory_entry& entry : fs::directory_iterator(build)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".so" || extension == ".dll"))
                Place(entry.path(), folder);
        }
        Place(build / "client/vantrel", folder / "client");
        fs::create_directory_symlink(fs::canonical(build / "etc"), folder / "etc");
    }
    // The client program loads the module of the library path before its own build's.
    ClientCall call(std::move(args), std::move(input),
                    {{"LD_LIBRARY_PATH", folder.string()},
                     {"VANTREL_MODULE", (folder / "libvantrel.so").string()}});
    call.program = (folder / "client/vantrel").string();
    return call;
}

// The installations: the program's folder and the working folder (UTF-8), below the test's
// folder.
struct Installation {
    const char* program;
    const char* work;
};

// A test's name shows the program's folder.
void PrintTo(const Installation& installation, std::ostream* out) {
    *out << installation.program;
}
const Installation kInstallations[] = {
    {"MiXed/Build", "MiXed/Work"},
    {"Neuer Ordner/Pr\xC3\xBC"
     "fung/\xC3\x9C"
     "bung",
     "Pr\xC3\xBC"
     "f/\xC3\x9C"
     "bung Demo"},
};

// Runs the test body in the installation's working folder, then comes back.
class InWorkFolder {
public:
    explicit InWorkFolder(const Installation& installation)
        : m_home(fs::current_path()), m_program(m_home / installation.program) {
        fs::create_directories(installation.work);
        fs::current_path(installation.work);
    }
    ~InWorkFolder() { fs::current_path(m_home); }
    const fs::path& Program() const { return m_program; }

private:
    fs::path m_home;
    fs::path m_program;
};

// One demonstration for each installation, a test each: a whole demonstration takes a minute
// under the sanitizers on a busy machine.
class DemoInstallFolderRun : public testing::TestWithParam<Installation> {};

INSTANTIATE_TEST_SUITE_P(Installations, DemoInstallFolderRun, testing::ValuesIn(kInstallations),
                         [](const testing::TestParamInfo<Installation>& info) {
                             return info.index == 0 ? std::string("Capitals")
                                                    : std::string("LettersOfTheCodePage");
                         });

TEST_P(DemoInstallFolderRun, TheDemonstrationRunsFromFoldersWithCapitalsAndLettersOfTheCodePage) {
    const Installation& installation = GetParam();
    const InWorkFolder here(installation);
    const ClientRun run = clienttest::RunClient(FromFolder(here.Program(), {"demo"}));
    ASSERT_EQ(run.status, 0) << installation.program << "\n" << Describe(run);
    // A text id shows a dictionary that was not found: "#Tx...", "?Tx... file not found",
    // a list's "|Tx...", a bare "GUI..." as a text or a title.
    for (const char* id : {"#Tx", "?Tx", "|Tx", "): GUI", "] GUI"})
        EXPECT_EQ(run.out.find(id), std::string::npos) << installation.program << ": " << id << "\n"
                                                       << run.out;
    const std::string plugins = clienttest::DemoSection(run.out, "Plug-ins");
    EXPECT_NE(plugins.find("NetSampleLength(\"$(USERID)\") gives 4\n"), std::string::npos)
        << installation.program << "\n"
        << plugins;
    const std::string exchange = clienttest::DemoSection(run.out, "Export and import");
    EXPECT_NE(exchange.find("___ExportExecute EXP -> 0\n"), std::string::npos)
        << installation.program << "\n"
        << exchange;
    // The dropped mail message is saved with its companion in the demonstration's folder.
    std::vector<std::string> messages;
    for (const fs::directory_entry& entry : fs::directory_iterator("demo-dragdrop/messages"))
        messages.push_back(entry.path().extension().string());
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{".env", ".msg"})) << installation.program;
    // The demonstration's sessions log into the working directory, naming the program as
    // the system does.
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find(platform::com::Utf8ToAnsi(installation.program) + "/client/vantrel"),
              std::string::npos)
        << installation.program << "\n"
        << log;
    for (const char* fault : {"no MenuFile", "DBQ-7", "Public not found: \"OnLogin\""})
        EXPECT_EQ(log.find(fault), std::string::npos)
            << installation.program << ": " << fault << "\n"
            << log;
}

// A working folder whose name holds the marks of the script language and of the environment, or
// the signs of a command line (a ")" with a write after it, "..", a trailing blank): the
// demonstration passes, its sessions given the folder as it is, and nothing its name spells runs
// or is written. A name that a connect string cannot carry (a ";", a quote) is refused by each
// step with that reason, and runs nothing either.
TEST(DemoInstallFolder, TheDemonstrationInAMarkedFolderRunsNothingItsNameSpells) {
    struct Case {
        const char* folder;
        bool connectable;
    };
    const Case kCases[] = {
        {"demo #(Call ___ErrLog demo-inj)", true},
        {"demo $(USERID) #(Call ___ErrLog demo-inj) @(USERID)", true},
        {"demo x) wr(demo-inj) y .. ", true},
        {"demo x; ___ErrLog demo-inj", false},
        {"demo \"q\" wr(demo-inj)", false},
    };
    for (const Case& c : kCases) {
        const fs::path home = fs::current_path();
        fs::create_directory(c.folder);
        fs::current_path(c.folder);
        const ClientRun run = clienttest::RunClient({{"demo"}});
        if (c.connectable) {
            EXPECT_EQ(run.status, 0) << c.folder << "\n" << Describe(run);
        } else {
            EXPECT_EQ(run.status, 8) << c.folder << "\n" << Describe(run);
            EXPECT_NE(run.out.find("cannot be named in a connect string"), std::string::npos)
                << c.folder << "\n"
                << Describe(run);
        }
        for (const std::string& line : testsupport::Lines(testsupport::ReadFile("errlog.err")))
            EXPECT_TRUE(line.find("(99999)") == std::string::npos ||
                        line.find(") demo-inj, errno") == std::string::npos)
                << c.folder << ": " << line;
        fs::current_path(home);
        EXPECT_FALSE(fs::exists(home / "demo-inj") || fs::exists(home / c.folder / "demo-inj"))
            << c.folder;
    }
}

TEST(DemoInstallFolder, ALoginAForcedUnlockAndTheRegisteredModuleLeaveTheErrorLogEmpty) {
    for (const Installation& installation : kInstallations) {
        const InWorkFolder here(installation);
        clienttest::MakeDemoDatabase(clienttest::kDemoPassword);
        const std::string locked =
            clienttest::DemoElementKey("Locked demo", clienttest::kDemoPassword);
        // The force-unlock asks the demo's condition file below the program's folder.
        const std::pair<std::vector<std::string>, std::string> kCalls[] = {
            {{"login"}, ""}, {{"--key", locked, "call", "___ForceUnLock"}, "___ForceUnLock -> 2"}};
        for (const auto& [args, shown] : kCalls) {
            ClientCall call = FromFolder(here.Program(), {});
            const ClientCall demo = clienttest::DemoCall(args, clienttest::kDemoPassword, call.env);
            call.args = demo.args;
            call.input = demo.input;
            const ClientRun run = clienttest::RunClient(call);
            EXPECT_EQ(run.status, 0) << installation.program << "\n" << Describe(run);
            EXPECT_NE(run.out.find(shown), std::string::npos) << installation.program << "\n"
                                                              << Describe(run);
        }
        // The module registered from the folder is the one the build's client then loads.
        const ClientRun registered =
            clienttest::RunClient(FromFolder(here.Program(), {"register"}));
        EXPECT_EQ(registered.status, 0) << installation.program << "\n" << Describe(registered);
        const ClientRun login = clienttest::RunAsDemo({"login"}, clienttest::kDemoPassword);
        EXPECT_EQ(login.status, 0) << installation.program << "\n" << Describe(login);
        EXPECT_EQ(testsupport::ReadFile(clienttest::DemoDatabaseFolder() + "/errlog.err"), "")
            << installation.program;
    }
}

// The names in the folder, without the files of the run itself (its input and output, the
// registry store).
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("client.") && name != "registry")
            names.push_back(name);
    }
    return names;
}

TEST(DemoInstallFolder, AFolderTheSystemCannotNameIsRefusedAtTheStart) {
    const fs::path cyrillic =
        fs::current_path() / "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80";
    fs::create_directories(cyrillic / "db");
    struct Case {
        const char* name;
        ClientCall call;
        fs::path work;    // the working folder of the run
        fs::path written; // a folder where nothing may be written
    };
    const std::vector<std::string> kLogin = {"--user", "demo", "--password-stdin", "login"};
    std::vector<std::string> fromDir = {"--dir", (cyrillic / "db").string()};
    fromDir.insert(fromDir.end(), kLogin.begin(), kLogin.end());
    const Case kCases[] = {
        {"the demonstration in that folder", ClientCall({"demo"}), cyrillic / "db",
         cyrillic / "db"},
        {"an installation folder given by --dir", ClientCall(fromDir, "pass\n"), ".",
         cyrillic / "db"},
        {"the program's folder", FromFolder(cyrillic / "Build", kLogin, "pass\n"), ".",
         cyrillic / "Build"},
    };
    for (const Case& c : kCases) {
        const fs::path home = fs::current_path();
        fs::current_path(c.work);
        const std::vector<std::string> before = Names(c.written);
        const ClientRun run = clienttest::RunClient(c.call);
        const std::vector<std::string> after = Names(c.written);
        fs::current_path(home);
        EXPECT_EQ(run.status, 11) << c.name << "\n" << Describe(run);
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find("vantrel: the folder "), std::string::npos) << c.name << "\n"
                                                                           << run.err;
        // The folder as typed, not as the system would read it.
        EXPECT_NE(run.err.find("/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80"),
                  std::string::npos)
            << c.name << "\n"
            << run.err;
        EXPECT_NE(run.err.find(" cannot be named by the system: its name holds a character "
                               "outside code page 1252"),
                  std::string::npos)
            << c.name << "\n"
            << run.err;
        EXPECT_EQ(after, before) << c.name << ": nothing is written";
    }
}

// Each refusal names what the folder's name holds that the system cannot name, and quotes the
// folder as typed. The sentinel in the folder stays.
TEST(DemoInstallFolder, TheRefusalNamesTheRealCause) {
    struct Case {
        const char* folder; // UTF-8, as typed
        const char* cause;
    };
    const Case kCases[] = {
        {"what?", "its name holds \"?\"; nothing is done"},
        {"back\\slash", "its name holds \"\\\"; nothing is done"},
        {"Gr\xFC\xDF"
         "e",
         "its name holds bytes that are not UTF-8; nothing is done"},
        {"\xCE\xA9mega?",
         "its name holds a character outside code page 1252 (Western European letters, digits "
         "and signs), \"?\"; nothing is done"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = fs::current_path() / c.folder;
        fs::create_directories(folder);
        testsupport::WriteFile((folder / "keep.txt").string(), "sentinel");
        const ClientRun run = clienttest::RunClient(ClientCall(
            {"--dir", folder.string(), "--user", "demo", "--password-stdin", "login"}, "pass\n"));
        EXPECT_EQ(run.status, 11) << Describe(run);
        EXPECT_EQ(run.err, "vantrel: the folder " + folder.string() +
                               " cannot be named by the system: " + c.cause + "\n");
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"keep.txt"}) << "nothing is written";
    }
}

} // namespace
