#include "base/ini_file.h"
#include "script/builtin_variables.h"
#include "script/qelenv.h"
#include "script/session_ini.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

int Logged(int code) {
    return testsupport::LinesWithCode("errlog.err", code);
}

class SessionIni : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        m_processPath = path ? path : "";
        fs::remove("errlog.err");
        m_root = fs::current_path() / "ini";
        fs::remove_all(m_root);
        fs::create_directories(m_root / "prog");
        env_setbuiltins(m_env);
        Exec("_DS=/");
        Exec("VTLEXE=" + Dir("prog"));
    }
    void TearDown() override { setenv("PATH", m_processPath.c_str(), 1); }

    // A directory below the test's own, made when missing.
    std::string Dir(const std::string& name) {
        fs::create_directories(m_root / name);
        return (m_root / name).string();
    }
    std::string File(const std::string& name, const std::string& text) {
        const fs::path path = m_root / name;
        fs::create_directories(path.parent_path());
        WriteFile(path.string(), text);
        return path.string();
    }
    void Exec(const std::string& statement) { m_env.exec(statement.c_str()); }
    void Load() { env_loadini(m_env, m_ini); }
    std::string Var(const char* name) const { return m_env.get(name).value_or("<unset>"); }
    std::string Ini(const char* section, const char* key) const {
        const char* value = m_ini->Get(section, key);
        return value ? value : "<missing>";
    }

    QELENV m_env;
    std::unique_ptr<IniFile> m_ini;
    fs::path m_root;
    std::string m_processPath;
};

TEST_F(SessionIni, FindsTheFileInSearchOrderElseGivesAnEmptyIni) {
    // Each place holds its own file; removing the one found reveals the next.
    struct Place {
        const char* where;
        std::string file;
    };
    std::vector<Place> places = {
        {"current", (fs::current_path() / "vantrel.ini").string()},
        {"windir", Dir("win") + "/vantrel.ini"},
        {"etc", Dir("etc") + "/vantrel.ini"},
        {"prgpath", Dir("prg") + "/vantrel.ini"},
        {"exe", Dir("prog") + "/vantrel.ini"},
        {"path", Dir("bin") + "/vantrel.ini"},
    };
    Exec("windir=" + Dir("win"));
    Exec("VTLETC=" + Dir("etc"));
    Exec("PRGPATH=" + Dir("prg"));
    Exec("PATH=/nonexistent:" + Dir("bin"));
    for (const Place& place : places)
        WriteFile(place.file, std::string("[PATH]\nWHERE=") + place.where + "\n");
    for (const Place& place : places) {
        SCOPED_TRACE(place.where);
        Exec("WHERE=");
        Load();
        EXPECT_EQ(Var("WHERE"), place.where);
        EXPECT_EQ(Ini("PATH", "WHERE"), place.where);
        fs::remove(place.file);
    }
    Exec("WHERE=none");
    Load();
    ASSERT_NE(m_ini, nullptr);
    EXPECT_EQ(Var("WHERE"), "none");
    EXPECT_EQ(m_ini->FirstEntry("PATH"), nullptr);
}

TEST_F(SessionIni, RunsPathStatementsInFileOrderAndSkipsWhatItCannotUse) {
    m_env.importEnv(std::vector<const char*>{"USERID=me", nullptr}.data());
    File("prog/vantrel.ini", std::string("[PATH]\n"
                                         "X=1\n"
                                         "no equals sign here\n"
                                         "\x01\xff\xfe binary=\x80\x81\n"
                                         "USERID=x\n"
                                         "Y=$(X)2\n"
                                         "EMPTY=\n"
                                         "export Z=$(Y)3\n"));
    Load();
    EXPECT_EQ(Var("Z"), "123");
    EXPECT_EQ(m_env.isExport("Z"), 1);
    EXPECT_EQ(Var("EMPTY"), "");
    EXPECT_EQ(Var("USERID"), "me") << "a read-only variable refuses the statement";
}

TEST_F(SessionIni, MergesKeepAndOverloadsReplaceVariablesAndEntries) {
    const std::string nested = File("nested.ini", "[PATH]\nNESTED=1\n");
    const std::string merged = File("merged.ini", "[PATH]\nA=merged\nC=merged\n"
                                                  "[S]\na=merged\nc=merged\n"
                                                  "[INCLUDE_INI]\nMerge9=" +
                                                      nested + "\n");
    const std::string overloaded = File("over.ini", "[PATH]\nB=over\n[S]\nb=over\n");
    File("prog/vantrel.ini", "[PATH]\nA=main\nB=main\n[S]\na=main\nb=main\n"
                             "[INCLUDE_INI]\nMerge1=" +
                                 merged + "\nOverload1=" + overloaded + "\n");
    Load();
    EXPECT_EQ(Var("A"), "main");
    EXPECT_EQ(Var("B"), "over");
    EXPECT_EQ(Var("C"), "merged");
    EXPECT_EQ(Var("NESTED"), "<unset>") << "an include's own includes are not processed";
    EXPECT_EQ(Ini("S", "a"), "main");
    EXPECT_EQ(Ini("S", "b"), "over");
    EXPECT_EQ(Ini("S", "c"), "merged");
    EXPECT_EQ(Ini("INCLUDE_INI", "Merge9"), nested);
    EXPECT_EQ(Ini("MERGED_INI", "FILE1"), merged);
    EXPECT_EQ(Ini("OVERLOAD_INI", "FILE2"), overloaded);
    EXPECT_EQ(Ini("MERGED_INI", "FILE2"), "<missing>");
}

TEST_F(SessionIni, ReportsIncludesThatCannotBeUsed) {
    const std::string present = File("present.ini", "[PATH]\nP=1\n");
    const std::string missing = (m_root / "missing.ini").string();
    const std::string directory = Dir("a_directory.ini");
    const std::string fifo = (m_root / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* key;
        std::string value;
        int testLevel;
        std::string logged; // the text the log line holds; empty: nothing is logged
    };
    const Case kCases[] = {
        {"MergeX1", missing, 0, ""},
        {"OverloadX1", missing, 0, ""},
        {"mergex1", missing, 1, "File: \"" + missing + "\""},
        {"Merge1", missing, 0, "File: \"" + missing + "\""},
        {"Overload1", directory, 0, "File: \"" + directory + "\""},
        {"Merge1", fifo, 0, "File: \"" + fifo + "\""},
        {"Other1", present, 0, "ItemName must beginn with \"Overload\" or \"Merge\" (\"Other1="},
        {"Other1", missing, 0, "File: \"" + missing + "\""},
        {"Merge1", "$(NOT_SET)", 0, ""},
        {"Merge1", "$(UNBALANCED", 0, ""}, // expands to nothing
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        fs::remove("errlog.err");
        Exec("_QEL_TEST_=" + std::to_string(c.testLevel));
        File("prog/vantrel.ini", std::string("[INCLUDE_INI]\n") + c.key + "=" + c.value +
                                     "\nOverload2=" + present + "\n");
        Exec("P=");
        Load();
        EXPECT_EQ(Var("P"), "1") << "the other includes are still processed";
        const std::string log = ReadFile("errlog.err");
        if (!c.logged.empty()) {
            EXPECT_EQ(Logged(1000), 1) << log;
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(Logged(1000), 0) << log;
        }
    }
}

TEST_F(SessionIni, LeavesEveryFileAsItWas) {
    const std::string merged = File("merged.ini", "[S]\nm=1\n");
    const std::string password = File("secret/DBPW.INI", "[_vtlusr_]\nDBUSER=sa\n");
    const std::string main = "; comment\n[PATH]\nA=1\n[INCLUDE_INI]\nMerge1=" + merged +
                             "\nMerge2=" + (m_root / "missing.ini").string() +
                             "\nOverload1=" + password + "\nBogus=" + merged + "\n";
    const std::string mainPath = File("prog/vantrel.ini", main);
    Load();
    EXPECT_EQ(Ini("_vtlusr_", "DBPassWwordFile"), password);
    EXPECT_EQ(Ini("_vtlusr_", "DBUSER"), "sa");
    EXPECT_EQ(Ini("S", "m"), "1");
    m_ini.reset(); // closing it is when a changed, writable ini would be written back
    EXPECT_EQ(ReadFile(mainPath), main);
    EXPECT_EQ(ReadFile(merged), "[S]\nm=1\n");
    EXPECT_EQ(ReadFile(password), "[_vtlusr_]\nDBUSER=sa\n");
    EXPECT_FALSE(fs::exists("tmp~~~~tmp.ini"));
}

TEST_F(SessionIni, SetsThePreviewPathAndWhetherThePreviewIsInstalledApart) {
    Load();
    const std::string program = Dir("prog");
    std::string expected = program + "/preview/bin";
    for (char& c : expected)
        c = c == '/' ? '\\' : c;
    EXPECT_EQ(Var("VTLPREVIEWPATH"), expected);
    EXPECT_EQ(Var("VTLFULLPREVIEW"), "0") << "inside the program directory";

    const std::string viewer = Dir("Viewer/Bin");
    Exec("VTLPREVIEWPATH=  " + viewer + "/  ");
    Load();
    EXPECT_EQ(Var("VTLFULLPREVIEW"), "0") << "no ruziv.ini";
    File("Viewer/Bin/ruziv.ini", "");
    Load();
    EXPECT_EQ(Var("VTLFULLPREVIEW"), "1");
    std::string kept = viewer;
    for (char& c : kept)
        c = c == '/' ? '\\' : c;
    EXPECT_EQ(Var("VTLPREVIEWPATH"), kept) << "trimmed, without its last separator, case kept";
}

TEST_F(SessionIni, AddsThePreviewDirectoryToPathOnce) {
    const std::string preview = Dir("prog") + "/preview/bin";
    setenv("PATH", "/usr/bin:/bin", 1);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        QELENV env;
        env.importEnv(environ);
        env_setbuiltins(env);
        env.exec(("VTLEXE=" + Dir("prog")).c_str());
        std::unique_ptr<IniFile> ini;
        env_loadini(env, ini);
        EXPECT_EQ(std::string(std::getenv("PATH")), "/usr/bin:/bin:" + preview);
        EXPECT_EQ(env.get("PATH").value_or(""), "/usr/bin:/bin:" + preview);
    }
    // Only an entry that is the directory counts: one that holds it as a part does not.
    std::string upper = preview;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& other : {preview + "/old", "/x" + preview, upper}) {
        SCOPED_TRACE(other);
        Exec("PATH=/usr/bin:" + other);
        Load();
        EXPECT_EQ(Var("PATH"), "/usr/bin:" + other + ":" + preview);
    }
    // Without a PATH the directory stands alone: an empty entry would name the current one.
    Exec("PATH=");
    Load();
    EXPECT_EQ(Var("PATH"), preview);
    EXPECT_EQ(std::string(std::getenv("PATH")), preview);
}

} // namespace
