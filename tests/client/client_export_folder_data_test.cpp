// The export of a demo part with a document file from installation folders whose names hold the
// script language's marks, run as a program: the package folder's name passes through
// "___WriteQelXml" and the demo's record function ExportXMLRecord to "___RecordBuffer
// ExportFiles" as data. Nothing that the name spells runs, the document file lands in the
// package folder, and the export's log row names the package folder as it is named; a document
// file that cannot be copied fails the export.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

std::string FirstValue(_ConnectionPtr& connection, const std::string& sql) {
    _RecordsetPtr rows = connection->Execute(CComBSTR(std::string_view(sql)), nullptr, adCmdText);
    if (rows->GetEOF() != VARIANT_FALSE)
        return "(none)";
    CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    if (FAILED(value.ChangeType(VT_BSTR)))
        return "(null)";
    return CComBSTR(value.bstrVal).ToAnsi();
}

// A demo installation in the setup's folder ("plain" below the working folder) whose part
// "Export demo 1" names the document file "partdoc.txt" of the demo's document type, kept in
// documents/originals (made, empty).
tools::DatabaseSetupResult MakeInstallation(tools::DatabaseSetup& setup) {
    setup.folder = (fs::current_path() / "plain").string();
    setup.demo_user = "demo";
    setup.demo_password = kDemoPassword;
    setup.demo_configuration = true;
    const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
    {
        _ConnectionPtr connection = tools::OpenServerConnection(made);
        connection->Execute(
            CComBSTR(u"UPDATE ELEMENT SET FILE_TYPE = 'DEMODOC', FILE_NAME = 'partdoc', "
                     u"FILE_EXT = 'txt' WHERE NAME = 'Export demo 1'"),
            nullptr, adCmdText);
    }
    fs::create_directories(setup.folder + "/documents/originals");
    return made;
}

// The export of "Export demo 1" by the demo user in the installation's folder, as a shell line.
ClientRun ExportDemo1(const std::string& folder) {
    const auto asDemo = [&folder](const std::vector<std::string>& args) {
        std::vector<std::string> words{"--dir", folder, "--user", "demo", "--password-stdin"};
        words.insert(words.end(), args.begin(), args.end());
        return clienttest::RunClient(
            clienttest::ClientCall(words, std::string(kDemoPassword) + "\n"));
    };
    const ClientRun key =
        asDemo({"subst", "--folder", "ELEMENT", "--where", "NAME = 'Export demo 1'", "#(QELKEY)"});
    EXPECT_EQ(key.status, 0) << Describe(key);
    return asDemo({"--key", key.out.substr(0, key.out.find('\n')), "call", "___ShellnoSubst",
                   "___Selection(Crea S); ___Selection(Add S); ___ExportDlg(S EXP)"});
}

// The package folders of exports in the folder.
std::vector<fs::path> Packages(const std::string& folder) {
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename().string().rfind("export_", 0) == 0)
            packages.push_back(entry.path());
    return packages;
}

TEST(ClientExportFolderDataTest, APartsFilesGoIntoThePackageFolderAsNamed) {
    const char* const kNames[] = {
        "inj #(Call ___ErrLog injected) $(USERID) @(NAME) $USERID",
        // The system names no folder with a back slash: the client refuses one.
        "semi; it's $(USERID) #(Call ___ErrLog injected)",
    };
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const std::string folder = (fs::current_path() / name).string();
        tools::DatabaseSetup setup;
        // The set-up takes no folder that a connect string cannot name: the installation is made
        // under a plain name and moved there, as a user may move it.
        const tools::DatabaseSetupResult made = MakeInstallation(setup);
        std::ofstream(setup.folder + "/documents/originals/partdoc.txt") << "part document\n";
        fs::rename(setup.folder, folder);

        const ClientRun run = ExportDemo1(folder);
        EXPECT_NE(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
        EXPECT_EQ(testsupport::ReadFile(folder + "/errlog.err").find("injected"),
                  std::string::npos);

        const std::vector<fs::path> packages = Packages(folder);
        ASSERT_EQ(packages.size(), 1u) << Describe(run);
        const std::string package = packages[0].string() + "/";
        EXPECT_EQ(testsupport::ReadFile(package + "DEMODOC/0/partdoc.txt"), "part document\n");
        // Nothing went into a folder that the quotes around the name would make.
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find('"'), std::string::npos)
                << entry.path();

        fs::rename(folder, setup.folder);
        {
            // The path "___RecordBuffer ExportFiles" received, as its log row keeps it.
            _ConnectionPtr connection = tools::OpenServerConnection(made);
            EXPECT_EQ(FirstValue(connection, "SELECT LOG_DATA FROM VTL_LOG WHERE LOG_SOURCE = "
                                             "'VTL_EXPORT_FILE'"),
                      package);
        }
        fs::remove_all(setup.folder);
    }
}

// A package without a document its record names is no export: the demo's record function
// answers the failed copy of the part's document file, so the export fails and leaves no package
// and no row of its files.
TEST(ClientExportFolderDataTest, ADocumentFileThatCannotBeCopiedFailsTheExport) {
    tools::DatabaseSetup setup;
    const tools::DatabaseSetupResult made = MakeInstallation(setup);
    // A folder where the document file should be: no copy can be made of it.
    fs::create_directories(setup.folder + "/documents/originals/partdoc.txt");
    const ClientRun run = ExportDemo1(setup.folder);
    EXPECT_EQ(run.out.find("___ShellnoSubst -> 0\n"), std::string::npos) << Describe(run);
    EXPECT_NE(run.out.find("___ShellnoSubst -> "), std::string::npos) << Describe(run);
    EXPECT_TRUE(Packages(setup.folder).empty()) << Describe(run);
    _ConnectionPtr connection = tools::OpenServerConnection(made);
    EXPECT_EQ(
        FirstValue(connection, "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_EXPORT_FILE'"),
        "0");
}

} // namespace
