#include "base/error_log.h"
#include "base/ini_file.h"
#include "platform/os/registry.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"
#include "support/disk_names.h"
#include "support/log_lines.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kProductKey = "SOFTWARE\\Talvenor\\Quendarix\\5.7";

// A new session whose start-up environment was built from the start options.
CComPtr<CVANTRELUser> Started(const std::string& options) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetStartOptions(options.c_str());
    session->InitStartupEnvironment();
    return session;
}

std::string Var(CVANTRELUser& session, const char* name) {
    return session.GetEnvironment().get(name).value_or("(unset)");
}

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

class StartupEnvironment : public testing::Test {
protected:
    void SetUp() override {
        setenv("VANTREL_REGISTRY", (fs::current_path() / "registry").c_str(), 1);
        unsetenv("PRGPATH");
        unsetenv("DATPATH");
        unsetenv("SESSIONNAME");
    }
    void TearDown() override {
        unsetenv("VANTREL_REGISTRY");
        unsetenv("PRGPATH");
        unsetenv("DATPATH");
    }
    static void SetRegistryText(const char* name, const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(StartupEnvironment, StartOptionsSetVariablesAndFlags) {
    struct Case {
        const char* options;
        const char* name;
        const char* want;
    };
    const Case kCases[] = {
        {"-DA='x y'", "A", "x y"},      {"B=\"1\"", "B", "1"},
        {"-t", "_QEL_TEST_", "1"},      {"-t5", "_QEL_TEST_", "5"},
        {"-tx", "_QEL_TEST_", "0"},     {"-dD=1", "D", "(unset)"},
        {"-office E=2 -web", "E", "2"}, {"notanassignment G", "G", "(unset)"},
        {"J=1 \"\" K=2", "K", "2"},     {"-t4294967297", "_QEL_TEST_", "2147483647"},
    };
    for (const Case& c : kCases) {
        CComPtr<CVANTRELUser> session = Started(c.options);
        EXPECT_EQ(Var(*session, c.name), c.want) << c.options;
    }
    // Bad words never stop the start-up.
    for (const char* bad : {"-DH='unbalanced", "-DI=(open bracket", "'", "-", "-D", "=1", "-t-"})
        EXPECT_EQ(Var(*Started(bad), "VTLPFAD"), Var(*Started(""), "VTLPFAD")) << bad;
    EXPECT_EQ(Started("-t5")->GetTestMask(), 5);
    EXPECT_EQ(Started("-tx")->GetTestMask(), 0);
    EXPECT_TRUE(Started("-jobserver=start")->IsJobServerStart());
    EXPECT_TRUE(Started("-JOBSERVER=STARTED")->IsJobServerStart());
    EXPECT_FALSE(Started("-jobserver")->IsJobServerStart());
    // Login tokens are refused silently: with both, no token is reported as dropped.
    std::filesystem::remove("errlog.err");
    EXPECT_TRUE(Started("-JOBSERVER=START -RESTART=abc -autologin=def")->IsJobServerStart());
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 1), 0);
}

TEST_F(StartupEnvironment, BuiltInAndProgramVariables) {
    CComPtr<CVANTRELUser> session = Started("");
    EXPECT_EQ(Var(*session, "VANTREL_PROCESS_ID"), std::to_string(getpid()));
    EXPECT_EQ(session->GetEnvironment().isReadonly("VANTREL_PROCESS_ID"), 1);
    EXPECT_FALSE(session->GetEnvironment().exec("VANTREL_PROCESS_ID=1") == 0);
    EXPECT_EQ(Var(*session, "STARTUP_DIR"), testsupport::SystemNameOf(fs::current_path()));
    EXPECT_EQ(Var(*session, "VTLEXE"),
              Backslashed(testsupport::SystemNameOf(testsupport::ProgramFolder())));
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&errplog), &info), 0);
    const std::string moduleFolder =
        testsupport::SystemNameOf(fs::canonical(info.dli_fname).parent_path());
    EXPECT_EQ(Var(*session, "VTLDLLPath"), Backslashed(moduleFolder));
    for (const char* name : {"VTLEXE", "VTLDLLPath", "PRGPATH", "VTLPFAD", "_DS", "_VTLVER"})
        EXPECT_EQ(session->GetEnvironment().isExport(name), 1) << name;
    // Without registry keys the program path is the module's directory, where the shipped texts
    // are found.
    EXPECT_EQ(Var(*session, "PRGPATH"), moduleFolder);
    EXPECT_EQ(Var(*session, "VTLPFAD"), Var(*session, "PRGPATH"));
    EXPECT_EQ(Var(*session, "DATPATH"), "(unset)");
    EXPECT_NE(session->GetUtexText("GUI1458"), "GUI1458");
    ASSERT_NE(session->GetApplicationRole(), nullptr);
}

TEST_F(StartupEnvironment, ProgramPathsFromTheRegistry) {
    SetRegistryText("PRGPATH", "/opt/reg-prg");
    SetRegistryText("DATPATH", "/opt/reg-dat");
    {
        CComPtr<CVANTRELUser> session = Started("");
        EXPECT_EQ(Var(*session, "PRGPATH"), "/opt/reg-prg");
        EXPECT_EQ(Var(*session, "DATPATH"), "/opt/reg-dat");
        EXPECT_EQ(Var(*session, "VTLPFAD"), "/opt/reg-prg");
    }
    // An existing program path stays; only the data path is read from the registry.
    setenv("PRGPATH", "/opt/own", 1);
    {
        CComPtr<CVANTRELUser> session = Started("");
        EXPECT_EQ(Var(*session, "PRGPATH"), "/opt/own");
        EXPECT_EQ(Var(*session, "DATPATH"), "/opt/reg-dat");
    }
    setenv("DATPATH", "/opt/own-dat", 1);
    EXPECT_EQ(Var(*Started(""), "DATPATH"), "/opt/own-dat");
    // A blank registry value leaves the data path as it was.
    unsetenv("PRGPATH");
    SetRegistryText("PRGPATH", " ");
    SetRegistryText("DATPATH", "");
    CComPtr<CVANTRELUser> session = Started("");
    EXPECT_EQ(Var(*session, "DATPATH"), "/opt/own-dat");
    EXPECT_NE(Var(*session, "PRGPATH"), " ");
}

TEST_F(StartupEnvironment, EnvironmentFiles) {
    WriteFile("vars.env", "X1=one\n\n   \nexport X2=two\n");
    WriteFile("empty.env", "");
    WriteFile("binary.env", std::string("\x01\x02\0\xff=\n\0X3=3", 12));
    fs::create_directory("unreadable.env");
    setenv("ENVFILE_DIR", fs::current_path().c_str(), 1);
    struct Case {
        const char* option;
        const char* logged; // the start-option line written to errlog.err, or null
    };
    const Case kCases[] = {
        {"-evars.env", nullptr},
        {"-e'$ENVFILE_DIR/vars.env'", nullptr},
        {"-eempty.env", nullptr},
        {"-ebinary.env", nullptr},
        {"-e", nullptr},
        {"-emissing.env", "-emissing.env: missing.env -> OpenError"},
        {"-e$(NOSUCHVAR)", "-e$(NOSUCHVAR) results in empty filename"},
        {"-e''", "-e'' results in empty filename"},
    };
    for (const Case& c : kCases) {
        fs::remove("errlog.err");
        CComPtr<CVANTRELUser> session = Started(std::string(c.option) + " AFTER=1");
        EXPECT_EQ(Var(*session, "AFTER"), "1") << c.option;
        const std::string log = fs::exists("errlog.err") ? ReadFile("errlog.err") : "";
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.option << "\n" << log;
        else
            EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 1), 0) << c.option << "\n" << log;
    }
    CComPtr<CVANTRELUser> session = Started("-evars.env");
    EXPECT_EQ(Var(*session, "X1"), "one");
    EXPECT_EQ(Var(*session, "X2"), "two");
    EXPECT_EQ(session->GetEnvironment().isExport("X2"), 1);
    unsetenv("ENVFILE_DIR");
}

TEST_F(StartupEnvironment, RunsOnceAndSurvivesLongOptions) {
    CComPtr<CVANTRELUser> session = Started("-DONCE=1");
    session->GetEnvironment().exec("ONCE=2");
    session->InitStartupEnvironment();
    EXPECT_EQ(Var(*session, "ONCE"), "2");

    std::string options;
    for (int i = 0; i < 2000; ++i)
        options += "-DLONG" + std::to_string(i) + "='" + std::string(40, 'v') + "' ";
    options += "-DLAST=" + std::string(20000, 'w');
    CComPtr<CVANTRELUser> many = Started(options);
    EXPECT_EQ(Var(*many, "LONG1999"), std::string(40, 'v'));
    EXPECT_EQ(Var(*many, "LAST"), std::string(20000, 'w'));
}

TEST_F(StartupEnvironment, IniFileOfTheConfiguredFolderReplacesAnEarlierOne) {
    fs::create_directory("etc");
    WriteFile("etc/vantrel.ini", "[PATH]\nFROM_INI=etc\n[CONNECT]\nCONNECTSTRING=x\n");
    CComPtr<CVANTRELUser> session = Started("-DVTLETC=etc");
    EXPECT_EQ(Var(*session, "FROM_INI"), "etc");
    ASSERT_NE(session->GetIniFile(), nullptr);
    EXPECT_STREQ(session->GetIniFile()->Get("CONNECT", "CONNECTSTRING"), "x");
}

// The computer id is the computer's name, followed by the terminal session's name only when that
// holds more than blanks.
TEST_F(StartupEnvironment, TheComputerIdTakesTheTerminalSessionWhenItIsNotBlank) {
    const testsupport::ScopedVariable computer("COMPUTERNAME", "PC1");
    struct Case {
        const char* terminal; // null: unset
        const char* want;
    };
    const Case kCases[] = {
        {nullptr, "PC1"},
        {"", "PC1"},
        {"  ", "PC1"},
        {" \t ", "PC1"},
        {"RDP-Tcp#2", "PC1RDP-Tcp#2"},
        {" console", "PC1 console"},
    };
    for (const Case& c : kCases) {
        if (c.terminal != nullptr)
            setenv("SESSIONNAME", c.terminal, 1);
        else
            unsetenv("SESSIONNAME");
        EXPECT_EQ(Started("")->GetComputerID(), c.want)
            << "\"" << (c.terminal ? c.terminal : "(unset)") << "\"";
    }
    unsetenv("SESSIONNAME");
}

// Paths keep their letter case: a configured folder with capitals holds the session's texts.
TEST_F(StartupEnvironment, TextsOfTheConfiguredFolderKeepItsLetterCase) {
    fs::create_directories("Install/Etc/txt.de");
    WriteFile("Install/Etc/txt.de/zzt1.tex", "; test texts\n001 Aus dem Ordner Etc\n");
    CComPtr<CVANTRELUser> session =
        Started("-DVTLETC='" + fs::absolute("Install/Etc").string() + "'");
    EXPECT_EQ(session->GetUtexText("ZZT1001"), "Aus dem Ordner Etc");
}

} // namespace
