// The console client exports the demo's parts "Export demo 1" and "Export demo 2", run as a
// program against a fresh demo database: one shell line links them, selects both and starts the
// export; the client answers its dialogs with their defaults. The current folder then holds the
// package folder with its ini and the three data files and schemas (read back with pugixml), the
// archive beside it with the same files, and the export log its entry.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

class ClientExportTest : public clienttest::DemoDatabaseTest {
protected:
    static std::set<std::string> FilesIn(const fs::path& folder) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), folder).string());
        return files;
    }
    // The number of ROW elements of a data file.
    static int Rows(const fs::path& file) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(file.c_str())) << file;
        int rows = 0;
        for (const pugi::xml_node row :
             document.child("QEL_SYSTEMS").child("VANTREL").child("DATA").children("ROW")) {
            (void)row;
            ++rows;
        }
        return rows;
    }
};

TEST_F(ClientExportTest, TheDemoPartsExportedLinkedWithTheirHistory) {
    const std::string k1 = clienttest::DemoElementKey("Export demo 1", kDemoPassword);
    const std::string k2 = clienttest::DemoElementKey("Export demo 2", kDemoPassword);
    ASSERT_FALSE(k1.empty());
    ASSERT_NE(k1, k2);
    const ClientRun run = AsDemo(
        {"--key", k1, "call", "___ShellnoSubst",
         "___LinkElement(QELKEY=" + k2 +
             "); ___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT \"QELKEY=" + k2 +
             "\" ___Selection Add S); ___ExportDlg(S EXP)"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
    // The dialogs as the client showed them.
    EXPECT_NE(run.err.find("[client] ExportLinkDlg EXP: element types to follow\n"
                           "  DEMO.PART (with its structures)\n"),
              std::string::npos)
        << Describe(run);
    EXPECT_NE(run.err.find("  2 elements, 0 files\n"), std::string::npos) << Describe(run);

    std::vector<fs::path> folders;
    std::vector<fs::path> archives;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("export_", 0) != 0)
            continue;
        (entry.is_directory() ? folders : archives).push_back(entry.path());
    }
    ASSERT_EQ(folders.size(), 1u) << Describe(run);
    ASSERT_EQ(archives.size(), 1u);
    const fs::path folder = folders[0];
    const std::string stamp = folder.filename().string().substr(7);
    ASSERT_EQ(stamp.size(), 15u) << stamp; // YYYYMMDD_HHMMSS
    EXPECT_EQ(archives[0].filename().string(), "export_" + stamp + ".zip");
    const std::set<std::string> files = {
        "VANTREL_Export.ini",  "AllElements.xml", "AllElements_Schema.xml", "AllXrefs.xml",
        "AllXrefs_Schema.xml", "AllHistory.xml",  "AllHistory_Schema.xml"};
    EXPECT_EQ(FilesIn(folder), files);
    EXPECT_EQ(Rows(folder / "AllElements.xml"), 2);
    EXPECT_EQ(Rows(folder / "AllXrefs.xml"), 1);
    EXPECT_EQ(Rows(folder / "AllHistory.xml"), 2);
    pugi::xml_document elements;
    ASSERT_TRUE(elements.load_file((folder / "AllElements.xml").c_str()));
    std::set<std::string> masters;
    for (const pugi::xml_node row :
         elements.child("QEL_SYSTEMS").child("VANTREL").child("DATA").children("ROW"))
        masters.insert(std::string(row.child_value("NAME")) + "=" +
                       row.child_value("QEL_MASTER_ELEMENT"));
    EXPECT_EQ(masters, (std::set<std::string>{"Export demo 1=1", "Export demo 2=1"}));
    const std::string ini = testsupport::ReadFile((folder / "VANTREL_Export.ini").string());
    EXPECT_NE(ini.find("Export_User=demo\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Data=AllHistory.xml\n"), std::string::npos) << ini;

    // The archive holds the same files.
    const ClientRun unpacked =
        AsDemo({"call", "___ShellnoSubst",
                "unzip(-o " + archives[0].string() + " " + m_dir + "/unpacked)"});
    EXPECT_NE(unpacked.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(unpacked);
    EXPECT_EQ(FilesIn(m_dir + "/unpacked"), files);

    // The export log's entry, below the data folder.
    bool logged = false;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
        if (entry.path().filename() == "export.log")
            logged = testsupport::ReadFile(entry.path().string()).find("2 Elements") !=
                     std::string::npos;
    EXPECT_TRUE(logged);
}

// A value that XML cannot hold (a control character in a part's name, or its description) would
// arrive changed: the README's export line fails, the error log names the element and the field,
// and no package is left. A value XML holds (a tab, a line break) is exported as it is.
TEST_F(ClientExportTest, AValueXmlCannotHoldFailsTheExportNamingTheElementAndField) {
    const std::string key = clienttest::DemoElementKey("Export demo 1", kDemoPassword);
    ASSERT_FALSE(key.empty());
    struct Case {
        const char* field;
        const char* value;
        bool exported;
    } const kCases[] = {
        {"NAME",
         "Export\x01"
         "demo",
         false},
        {"DESCRIPTION", "bell\x07", false},
        {"DESCRIPTION", "tab\tand\nline", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename().string().rfind("export_", 0) == 0)
                fs::remove_all(entry.path());
        fs::remove(m_dir + "/errlog.err");
        ClientRun run =
            AsDemo({"--key", key, "call", "___ChangeField", std::string(c.field) + "=" + c.value});
        ASSERT_NE(run.out.find("___ChangeField -> 0\n"), std::string::npos) << Describe(run);
        run = AsDemo({"--key", key, "call", "___ShellnoSubst",
                      "___Selection(Crea S); ___Selection(Add S); ___ExportDlg(S EXP)"});
        EXPECT_EQ(run.out.find("___ShellnoSubst -> 0\n") != std::string::npos, c.exported)
            << Describe(run);
        const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
        const std::string named = "the field " + std::string(c.field) + " of the element " + key;
        EXPECT_EQ(log.find(named) != std::string::npos, !c.exported) << named << "\n" << log;
        int packages = 0;
        for (const auto& entry : fs::directory_iterator(m_dir))
            packages += entry.path().filename().string().rfind("export_", 0) == 0;
        EXPECT_EQ(packages, c.exported ? 2 : 0) << Describe(run);
        AsDemo({"--key", key, "call", "___ChangeField", std::string(c.field) + "=x"});
    }
}

// An installation folder whose path is 240 characters long: the package folder and its ini lie
// beyond 259 characters. The export either packs the ini, in the folder and in the archive, or
// fails with its reason; it never answers 0 for a package without it.
TEST(ClientExportLongFolderTest, APackageBelowAFolderOf240CharactersHasItsIni) {
    std::string folder = fs::current_path().string();
    ASSERT_LT(folder.size(), 200u) << folder;
    while (folder.size() < 240) {
        const std::size_t room = 240 - folder.size() - 1;
        folder += "/" + std::string(std::min<std::size_t>(room, 100), 'd');
    }
    ASSERT_EQ(folder.size(), 240u);
    tools::DatabaseSetup setup;
    setup.folder = folder;
    setup.demo_user = "demo";
    setup.demo_password = kDemoPassword;
    setup.demo_configuration = true;
    tools::CreateDatabase(setup);
    const auto asDemo = [&folder](const std::vector<std::string>& args) {
        std::vector<std::string> words{"--dir", folder, "--user", "demo", "--password-stdin"};
        words.insert(words.end(), args.begin(), args.end());
        return clienttest::RunClient(
            clienttest::ClientCall(words, std::string(kDemoPassword) + "\n"));
    };
    const auto key = [&asDemo](const std::string& name) {
        const ClientRun run = asDemo(
            {"subst", "--folder", "ELEMENT", "--where", "NAME = '" + name + "'", "#(QELKEY)"});
        EXPECT_EQ(run.status, 0) << Describe(run);
        return run.out.substr(0, run.out.find('\n'));
    };
    const std::string k1 = key("Export demo 1");
    const std::string k2 = key("Export demo 2");
    ASSERT_FALSE(k1.empty());
    const ClientRun run =
        asDemo({"--key", k1, "call", "___ShellnoSubst",
                "___LinkElement(QELKEY=" + k2 +
                    "); ___Selection(Crea S); ___Selection(Add S); ___ForRela(db=ELEMENT "
                    "\"QELKEY=" +
                    k2 + "\" ___Selection Add S); ___ExportDlg(S EXP)"});
    std::vector<fs::path> packages;
    std::vector<fs::path> archives;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("export_", 0) == 0)
            (entry.is_directory() ? packages : archives).push_back(entry.path());
    }
    if (run.out.find("___ShellnoSubst -> 0\n") == std::string::npos) {
        // A failed export says why and leaves no package behind.
        EXPECT_NE(run.status, 0) << Describe(run);
        EXPECT_TRUE(packages.empty() && archives.empty()) << Describe(run);
        return;
    }
    EXPECT_EQ(run.status, 0) << Describe(run);
    ASSERT_EQ(packages.size(), 1u) << Describe(run);
    ASSERT_EQ(archives.size(), 1u) << Describe(run);
    EXPECT_GT((packages[0] / "VANTREL_Export.ini").string().size(), 259u);
    const std::string ini = testsupport::ReadFile((packages[0] / "VANTREL_Export.ini").string());
    EXPECT_NE(ini.find("Data=AllElements.xml\n"), std::string::npos) << ini;
    const std::string unpacked = folder + "/unpacked";
    const ClientRun unzipped = asDemo(
        {"call", "___ShellnoSubst", "unzip(-o " + archives[0].string() + " " + unpacked + ")"});
    EXPECT_NE(unzipped.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(unzipped);
    EXPECT_TRUE(fs::is_regular_file(unpacked + "/VANTREL_Export.ini"));
}

// An installation folder whose name holds the script language's marks, or ends in a blank: the
// set-up tool makes it, and the README's export line run in it calls nothing the name spells and
// writes the package into that folder, its name as it is (never a new folder beside it).
TEST(ClientExportMarkedFolderTest, TheFolderNameIsDataAndThePackageGoesIntoIt) {
    const fs::path setUpTool =
        fs::path(clienttest::ClientProgram()).parent_path().parent_path() / "tools" / "vantrel-db";
    if (!fs::exists(setUpTool))
        GTEST_SKIP() << "this build has no set-up tool";
    for (const char* name :
         {"inj #(Call ___ErrLog injected) $(USERID)", "blank-ended ", "two blanks  ", "tab\t"}) {
        SCOPED_TRACE(name);
        const std::string folder = (fs::current_path() / name).string();
        setenv("VANTREL_DEMO_PASSWORD", kDemoPassword, 1);
        const int made = std::system(
            ("'" + setUpTool.string() + "' init '" + folder + "' >init.txt 2>&1").c_str());
        unsetenv("VANTREL_DEMO_PASSWORD");
        ASSERT_EQ(made, 0) << testsupport::ReadFile("init.txt");
        const auto asDemo = [&folder](const std::vector<std::string>& args) {
            std::vector<std::string> words{"--dir", folder, "--user", "demo", "--password-stdin"};
            words.insert(words.end(), args.begin(), args.end());
            return clienttest::RunClient(
                clienttest::ClientCall(words, std::string(kDemoPassword) + "\n"));
        };
        const ClientRun key = asDemo(
            {"subst", "--folder", "ELEMENT", "--where", "NAME = 'Export demo 1'", "#(QELKEY)"});
        ASSERT_EQ(key.status, 0) << Describe(key);
        const ClientRun run =
            asDemo({"--key", key.out.substr(0, key.out.find('\n')), "call", "___ShellnoSubst",
                    "___Selection(Crea S); ___Selection(Add S); ___ExportDlg(S EXP)"});
        EXPECT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
        EXPECT_EQ(testsupport::ReadFile(folder + "/errlog.err").find("injected"),
                  std::string::npos);
        int packages = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            packages += entry.is_directory() &&
                        entry.path().filename().string().rfind("export_", 0) == 0 &&
                        fs::is_regular_file(entry.path() / "AllElements.xml");
        EXPECT_EQ(packages, 1) << Describe(run);
        // No folder named after what the marks or a lost blank would have given beside it.
        const std::string stem = std::string(name).substr(0, 3);
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            EXPECT_TRUE(entry.path().filename().string().rfind(stem, 0) != 0 ||
                        entry.path() == fs::path(folder))
                << entry.path();
    }
}

} // namespace
