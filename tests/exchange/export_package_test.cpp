// The export package: "___ExportExecute" with the package folder's name from a fixed UTC time,
// its ini file and the export log entry compared with expected texts, the data files of the
// record lists, a failing writer, "-NoPack" and its look-alikes, refused names and folders;
// "___ExportPack" through "___ExportExecute" with and without the archive library;
// "___ExportConfirm" with the client's dialog; "___ExportDataObjectDestroy".
#include "dataobjects/named_selection.h"
#include "exchange/export_args.h"
#include "exchange/export_execute_func.h"
#include "export_fixture.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/refusing_trigger.h"
#include "support/shipped_texts_here.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::LogMessages;
using testsupport::ReadFile;

// 14 January 2009 08:05:09 UTC.
std::time_t ExportTime() {
    return 1231920309;
}
constexpr const char* kStamp = "20090114_080509";

// The record function of the tests: writes the record into the current document with the flag
// as the extra pair FLAG, notes its argument, runs the test's step given one, and answers the
// writer's result or the test's.
class RecordFunction : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    int Execute(VTL_DB_WD* context, const char* argument, const char*) override {
        arguments.push_back(argument != nullptr ? argument : "(null)");
        if (step)
            step(arguments.back());
        // The record's document files, as the demo's record function copies them (the test's
        // records have none).
        if (exportFiles)
            (void)CallPublic(context, "___RecordBuffer", "ExportFiles __CURRENT__ files", nullptr);
        const std::string line =
            std::string("writeXml __CURRENT__ \"FLAG=") + std::string(1, argument[0]) + "\"";
        const int written = CallPublic(context, "___RecordBuffer", line.c_str(), nullptr);
        return answer != 0 ? answer : written;
    }

    std::vector<std::string> arguments;
    int answer = 0;
    bool exportFiles = false;
    std::function<void(const std::string& argument)> step;
};

class ExportPackage : public exporttest::ExportOnDatabase {
protected:
    explicit ExportPackage(bool oracle = false) : ExportOnDatabase(oracle) {}
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        testsupport::CopyShippedTextsHere();
        ExportOnDatabase::SetUp();
        TypeAttributes({{"IdentityFolder", "EXPORT_ROWS"}});
        StoreRows({{1, "Pump"}, {2, "Valve"}});
        Run("INSERT INTO EXPORT_MORE (QELKEY, DESCRIPTION) VALUES (1, 'more')");
        m_elements = RecordFunctionNamed("ExportXMLRecord");
        m_others = RecordFunctionNamed("WriteXMLRecord");
        auto* execute = dynamic_cast<CExportExecute_PubFunc*>(Table().Find("___ExportExecute"));
        ASSERT_NE(execute, nullptr);
        execute->SetClock(ExportTime);
        m_context.setCU(m_session.p);
        CComPtr<IVantrelFolder> folder;
        ASSERT_EQ(m_session->GetFolder(logintest::B("EXPORT_ROWS"), &folder), S_OK);
        m_context.setIFolder(folder);
        // The archive library beside the module; the log below the working directory.
        Env("VTLDLLPath=" + fs::path(platform::os::OwnModuleFile()).parent_path().string());
        Env("EXPORTLOGPATH=logs");
        Env("VANTREL_Headline_0=Vantrel");
        Env("VANTREL_Headline_2=7.1");
    }
    CPublicFuncList& Table() { return *m_session->GetInternalFunctions(); }
    INamedMaps& Maps() { return *m_session->GetNamedMaps(); }
    void Env(const std::string& setting) { m_session->GetEnvironment().put(setting.c_str()); }
    RecordFunction* RecordFunctionNamed(const char* name) {
        auto function = std::make_unique<RecordFunction>(&Table(), name, 0);
        EXPECT_EQ(Table().add(function.get()), 0);
        return function.release();
    }
    int Call(const char* name, const std::string& argument) {
        return m_session->CallInternalFunction(&m_context, name, argument.c_str(), nullptr);
    }
    // The data object EXP as the collection leaves it, made with "___Map": the element list
    // (both rows, the first a master), optionally the link and history lists (the EXPORT_MORE
    // row under its folder name), and the dialog's values.
    void MakeObject(bool links, bool history, const std::string& directory = "out",
                    const std::string& name = "MyExport") {
        const auto map = [&](const std::string& line) {
            ASSERT_EQ(Call("___Map", line), 0) << line;
        };
        map("create EXP");
        map("create ELEMENTS");
        map("set ELEMENTS " + std::to_string(RecordId("EXPORT_ROWS", 1)) + "=EXP.ROW 1");
        map("set ELEMENTS " + std::to_string(RecordId("EXPORT_ROWS", 2)) + "=EXP.ROW 0");
        map("set EXP ALLELEMENTS=ELEMENTS");
        if (links) {
            map("create LINKS");
            map("set LINKS " + std::to_string(RecordId("EXPORT_MORE", 1)) + "=EXPORT_MORE 0");
            map("set EXP ALLXREFS=LINKS");
        }
        if (history) {
            map("create HISTORY");
            map("set HISTORY " + std::to_string(RecordId("EXPORT_MORE", 1)) + "=EXPORT_MORE 0");
            map("set EXP ALLHISTORY=HISTORY");
            map("set EXP AllHistoryFolders=EXPORT_MORE ");
        }
        map("set EXP AllElementFolders=EXPORT_ROWS ");
        map("set EXP infoText=two rows of the test");
        map("set EXP exportElementCount=2");
        map("set EXP exportFilesCount=0");
        Maps().SetValue("EXP", "outputDirectory", directory);
        Maps().SetValue("EXP", "outputFileName", name);
    }
    static std::string Folder(const std::string& directory = "out",
                              const std::string& name = "MyExport") {
        return directory + "/" + name + "_" + kStamp + "/";
    }
    // Every entry below the folder with its file's text ("<folder>" for a folder).
    static std::map<std::string, std::string> TreeOf(const std::string& folder) {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            tree[fs::relative(entry.path(), folder).string()] =
                entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
        return tree;
    }
    static std::set<std::string> FilesIn(const std::string& folder) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.insert(fs::relative(entry.path(), folder).string());
        return files;
    }
    // The ini's text with the generated table suffix as "<key>" and the package's identity, 32
    // hexadecimal digits, as "<id>".
    static std::string IniText(const std::string& folder) {
        std::string text = ReadFile(folder + "VANTREL_Export.ini");
        const std::size_t id = text.find("Export_Id=");
        if (id != std::string::npos &&
            text.find_first_not_of("0123456789abcdef", id + 10) == id + 42)
            text.replace(id + 10, 32, "<id>");
        for (const char* prefix : {"QEL_EXP_", "QEL_XEXP_", "QEL_HEXP_"}) {
            const std::size_t at = text.find(prefix);
            if (at == std::string::npos)
                continue;
            const std::size_t from = at + std::string(prefix).size();
            const std::size_t end = text.find_first_of("\r\n", from);
            text.replace(from, end - from, "<key>");
        }
        return text;
    }
    RecordFunction* m_elements = nullptr;
    RecordFunction* m_others = nullptr;
    VTL_DB_WD m_context;
};

TEST_F(ExportPackage, TheFolderTheIniAndTheLogOfAnExportWithoutLinksAndHistory) {
    MakeObject(false, false, "C:/exp");
    Maps().SetValue("EXP", "exportDesc", "first 100% export");
    EXPECT_EQ(Call("___ExportExecute", "exp -NoPack"), 0);
    const std::string folder = "C:/exp/MyExport_20090114_080509/";
    EXPECT_STREQ(Maps().GetValue("EXP", "exportOutputDirectory"), folder.c_str());
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"VANTREL_Export.ini", "AllElements.xml",
                                                      "AllElements_Schema.xml"}));
    EXPECT_FALSE(fs::exists("C:/exp/MyExport_20090114_080509.zip"));
    EXPECT_EQ(IniText(folder), "\n[VANTREL_Export]\nExport_Version=1.00\nVANTREL_Version=7.1\n"
                               "VANTREL_Product=Vantrel\nExport_Date=14.01.2009 08:05:09\n"
                               "Export_User=demo\nExport_Name=Demo User\n"
                               "Export_Info=first 100% export\nExport_Id=<id>\n\n"
                               "[AllElements]\n"
                               "Data=AllElements.xml\nSchema=AllElements_Schema.xml\n"
                               "TableName=QEL_EXP_<key>\n");
    // The element function gets each record's flag and the package folder.
    EXPECT_EQ(m_elements->arguments.size(), 2u);
    for (const std::string& argument : m_elements->arguments)
        EXPECT_EQ(argument.substr(1), " \"" + folder + "\"") << argument;
    EXPECT_TRUE(m_others->arguments.empty());

    const std::string log = ReadFile("logs/log/export.log");
    const std::size_t text = log.find(" : ");
    ASSERT_NE(text, std::string::npos) << log;
    EXPECT_EQ(log.substr(text + 3), "Vantrel 7.1\n\t\t14.01.2009 08:05:09 demo  (Demo User) \n\t\t"
                                    "first 100% export\n\t\ttwo rows of the test\n\t\t"
                                    "2 Elements\n\t\t0 Files\n\t\t\n");
}

TEST_F(ExportPackage, AllThreeDataFilesWithTheirSchemasAndSections) {
    MakeObject(true, true);
    EXPECT_EQ(Call("___ExportExecute", "EXP -nopack"), 0);
    const std::string folder = Folder();
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"VANTREL_Export.ini", "AllElements.xml",
                                                      "AllElements_Schema.xml", "AllXrefs.xml",
                                                      "AllXrefs_Schema.xml", "AllHistory.xml",
                                                      "AllHistory_Schema.xml"}));
    const std::string ini = IniText(folder);
    EXPECT_NE(ini.find("\n[AllXrefs]\nData=AllXrefs.xml\nSchema=AllXrefs_Schema.xml\n"
                       "TableName=QEL_XEXP_<key>\n"),
              std::string::npos)
        << ini;
    EXPECT_NE(ini.find("\n[AllHistory]\nData=AllHistory.xml\nSchema=AllHistory_Schema.xml\n"
                       "TableName=QEL_HEXP_<key>\n"),
              std::string::npos)
        << ini;
    // The link and history functions get the flag alone.
    EXPECT_EQ(m_others->arguments, (std::vector<std::string>{"0", "0"}));
    // The data files hold the rows; each schema names its table with the same key.
    pugi::xml_document data;
    ASSERT_TRUE(data.load_file((folder + "AllElements.xml").c_str()));
    int rows = 0;
    for (const pugi::xml_node row :
         data.child("QEL_SYSTEMS").child("VANTREL").child("DATA").children("ROW")) {
        ++rows;
        EXPECT_STREQ(row.child_value("FLAG"),
                     std::string(row.child_value("NAME")) == "Pump" ? "1" : "0");
    }
    EXPECT_EQ(rows, 2);
    const std::string raw = ReadFile(folder + "VANTREL_Export.ini");
    const std::size_t at = raw.find("TableName=QEL_EXP_");
    ASSERT_NE(at, std::string::npos);
    const std::string suffix = raw.substr(at + 18, raw.find('\n', at) - at - 18);
    for (const auto& [file, table] : {std::pair{"AllElements_Schema.xml", "QEL_EXP_"},
                                      std::pair{"AllXrefs_Schema.xml", "QEL_XEXP_"},
                                      std::pair{"AllHistory_Schema.xml", "QEL_HEXP_"}}) {
        pugi::xml_document schema;
        ASSERT_TRUE(schema.load_file((folder + file).c_str())) << file;
        EXPECT_EQ(schema.child("xsd:schema").child("xsd:element").attribute("sql:relation").value(),
                  table + suffix)
            << file;
    }
}

// A failed export leaves no package folder an import could take: the folder it claimed goes
// whatever failed (a writer, an empty element list, the packer), and the export log holds no
// entry of it.
TEST_F(ExportPackage, AFailedExportRemovesItsFolderAndWritesNoLogEntry) {
    struct Case {
        const char* what;
        int others;   // the link writer's answer
        int elements; // the element writer's answer
        const char* rest;
        int want;
    } const kCases[] = {
        {"a failing link writer", 5, 0, "-NoPack", 5},
        {"a failing element writer", 0, 7, "", 7},
    };
    for (const Case& c : kCases) {
        fs::remove_all("out");
        MakeObject(true, false);
        m_others->answer = c.others;
        m_elements->answer = c.elements;
        EXPECT_EQ(Call("___ExportExecute", std::string("EXP ") + c.rest), c.want) << c.what;
        EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty()) << c.what;
    }
    EXPECT_EQ(ReadFile("logs/log/export.log"), "");
}

// A package without its ini cannot be imported: an export whose VANTREL_Export.ini cannot be
// written (a folder of that name stands in its way) fails, says why and leaves no package.
TEST_F(ExportPackage, AnExportWhoseIniCannotBeWrittenFails) {
    MakeObject(false, false);
    // The element function's argument: the flag, a blank and the package folder quoted.
    m_elements->step = [](const std::string& argument) {
        fs::create_directory(argument.substr(3, argument.size() - 4) + "VANTREL_Export.ini");
    };
    EXPECT_NE(Call("___ExportExecute", "EXP -NoPack"), 0);
    EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty());
    EXPECT_NE(ReadFile("errlog.err").find("VANTREL_Export.ini cannot be written"),
              std::string::npos)
        << ReadFile("errlog.err");
}

TEST_F(ExportPackage, ExportsOfOneSecondWriteTwoPackagesAndLeaveEarlierOnesAsTheyWere) {
    // A package of this second's name and one of the next second, with their archives.
    const std::string next = "out/MyExport_20090114_080510";
    for (const std::string& earlier : {Folder(), next + "/"}) {
        fs::create_directories(earlier);
        testsupport::WriteFile(earlier + "AllElements.xml", "earlier elements");
        testsupport::WriteFile(earlier + "VANTREL_Export.ini", "[VANTREL_Export]\n");
    }
    testsupport::WriteFile(next + ".zip", "earlier archive");
    const std::map<std::string, std::string> before = TreeOf("out");

    MakeObject(true, true);
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 0);
    const std::string first = Maps().GetValue("EXP", "exportOutputDirectory");
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 0);
    const std::string second = Maps().GetValue("EXP", "exportOutputDirectory");
    EXPECT_EQ(first, "out/MyExport_" + std::string(kStamp) + "_2/");
    EXPECT_EQ(second, "out/MyExport_" + std::string(kStamp) + "_3/");

    std::map<std::string, std::string> after = TreeOf("out");
    for (const std::string& made : {first, second}) {
        const std::string name = fs::path(made).parent_path().filename().string();
        EXPECT_EQ(FilesIn(made).size(), 7u) << made;
        EXPECT_EQ(Call("___ShellnoSubst", "unzip(-o out/" + name + ".zip unpacked/" + name + ")"),
                  0);
        EXPECT_EQ(FilesIn("unpacked/" + name), FilesIn(made)) << made;
        std::erase_if(after, [&](const auto& entry) { return entry.first.rfind(name, 0) == 0; });
    }
    EXPECT_EQ(after, before);
    // Each package holds its own staging names.
    EXPECT_NE(ReadFile(first + "VANTREL_Export.ini"), ReadFile(second + "VANTREL_Export.ini"));
}

TEST_F(ExportPackage, AnArchiveThatExistsIsNotReplaced) {
    MakeObject(false, false);
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 0);
    const std::string archive = "out/MyExport_" + std::string(kStamp) + ".zip";
    const std::string packed = ReadFile(archive);
    ASSERT_NE(packed, "");
    testsupport::WriteFile(Folder() + "later.txt", "later");
    EXPECT_EQ(Call("___ExportPack", "EXP"), -3);
    EXPECT_EQ(ReadFile(archive), packed);
    const std::vector<std::string> lines = LogMessages(7204);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(archive + " exists"), std::string::npos) << lines[0];
}

TEST_F(ExportPackage, AnEmptyElementListGivesTwoAndLeavesNoFolderAndNoLogEntry) {
    MakeObject(false, false);
    Call("___Map", "create ELEMENTS");
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 2);
    EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty());
    EXPECT_EQ(ReadFile("logs/log/export.log"), "");
}

class ExportOnBoth : public ExportPackage, public testing::WithParamInterface<bool> {
protected:
    ExportOnBoth() : ExportPackage(GetParam()) {}
    std::string FileRows() {
        return testsupport::QueryRows(
            Admin(), "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_EXPORT_FILE'");
    }
    // The export log's entries of the test's object.
    static std::size_t LogEntries() {
        const std::string log = ReadFile("logs/log/export.log");
        std::size_t count = 0;
        for (std::size_t at = log.find("two rows of the test"); at != std::string::npos;
             at = log.find("two rows of the test", at + 1))
            ++count;
        return count;
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, ExportOnBoth, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSQL";
                         });

// The log rows of the document files an export copies are written with its end, or not at all:
// an export that fails after the files of its first element were copied (its second element's
// writer, the packer, a log row the database refuses) leaves no row, no package, no archive and
// no entry in the export log; a whole export leaves a row per element and its entry.
TEST_P(ExportOnBoth, FileRowsAreWrittenWithTheExportsEndOrNotAtAll) {
    m_session->GetLogEventFilter().SetEnabled("VTL_EXPORT_FILE", true);
    m_elements->exportFiles = true;
    struct Case {
        const char* what;
        std::function<void()> before;
        int want;
        std::function<void()> after;
    };
    const Case kCases[] = {
        {"the second element's writer fails",
         [this] {
             m_elements->step = [this](const std::string& argument) {
                 m_elements->answer = argument[0] == '0' ? 7 : 0;
             };
         },
         7,
         [this] {
             m_elements->step = nullptr;
             m_elements->answer = 0;
         }},
        {"the packer is missing",
         [this] {
             Env("VTLDLLPath=no/such/folder");
             Env("PATH=");
         },
         -1,
         [this] {
             Env("VTLDLLPath=" + fs::path(platform::os::OwnModuleFile()).parent_path().string());
         }},
        {"the second row is refused",
         [this] {
             ASSERT_EQ(testsupport::MakeRefusingTrigger(
                           m_made.database_file, "refuse_row",
                           "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE = 'VTL_EXPORT_FILE' AND "
                           "EXISTS (SELECT 1 FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_EXPORT_FILE')"),
                       SQLITE_OK);
         },
         -2,
         [this] {
             ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse_row"),
                       SQLITE_OK);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("out");
        MakeObject(false, false);
        c.before();
        EXPECT_EQ(Call("___ExportExecute", "EXP"), c.want);
        c.after();
        EXPECT_EQ(FileRows(), "0");
        EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty());
        EXPECT_EQ(LogEntries(), 0u);
    }
    MakeObject(false, false);
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 0);
    EXPECT_EQ(FileRows(), "2");
    EXPECT_EQ(LogEntries(), 1u);
}

// An export that cannot draw the key of its staging tables (the key table refuses it, as a lock
// another program holds would) makes no package and says why.
TEST_P(ExportOnBoth, AKeyThatCannotBeDrawnIsToldWithItsReason) {
    MakeObject(false, false);
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_key",
                                               "BEFORE UPDATE ON QELKEY"),
              SQLITE_OK);
    std::remove("errlog.err");
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 3);
    EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty());
    const std::vector<std::string> lines = LogMessages(7203);
    ASSERT_EQ(lines.size(), 1u) << ReadFile("errlog.err");
    EXPECT_NE(lines[0].find("no key for its staging tables can be drawn"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("refused by the test"), std::string::npos) << lines[0];
}

TEST_F(ExportPackage, NoPackHoldsOnlyAsTheWordAlone) {
    struct Case {
        const char* rest;
        bool packed;
    };
    const Case cases[] = {{"-NoPack", false},  {"-nopack", false}, {"  -NOPACK  ", false},
                          {"-NoPack x", true}, {"-NoPackx", true}, {"", true}};
    for (const Case& c : cases) {
        fs::remove_all("out");
        MakeObject(false, false);
        EXPECT_EQ(Call("___ExportExecute", std::string("EXP ") + c.rest), 0) << c.rest;
        EXPECT_EQ(fs::exists("out/MyExport_" + std::string(kStamp) + ".zip"), c.packed) << c.rest;
        EXPECT_TRUE(fs::exists(Folder() + "AllElements.xml")) << c.rest;
    }
}

TEST_F(ExportPackage, TheArchiveHoldsThePackageFolderFiles) {
    MakeObject(true, true, "out\\sub");
    EXPECT_EQ(Call("___ExportExecute", "EXP"), 0);
    const std::string folder = Folder("out/sub");
    const std::string archive = "out/sub/MyExport_" + std::string(kStamp) + ".zip";
    ASSERT_TRUE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(folder + "VANTREL_Export.ini")); // the folder stays
    EXPECT_EQ(Call("___ShellnoSubst", "unzip(-o " + archive + " unpacked)"), 0);
    EXPECT_EQ(FilesIn("unpacked"), FilesIn(folder));
    for (const std::string& file : FilesIn(folder))
        EXPECT_EQ(ReadFile("unpacked/" + file), ReadFile(folder + file)) << file;
}

TEST_F(ExportPackage, WithoutTheArchiveLibraryThePackersFailureComesBack) {
    Env("VTLDLLPath=no/such/folder");
    Env("PATH=");
    MakeObject(false, false);
    EXPECT_EQ(Call("___ExportExecute", "EXP"), -1);
    EXPECT_TRUE(!fs::exists("out") || FilesIn("out").empty());
    EXPECT_EQ(LogMessages(8000),
              std::vector<std::string>{"vtlzip.dll : No such file or directory"});
    EXPECT_EQ(Call("___ExportPack", "NOSUCH"), 2);
    EXPECT_EQ(LogMessages(7201).size(), 1u);
    Call("___Map", "create BARE");
    EXPECT_EQ(Call("___ExportPack", "bare"), 3);
}

TEST_F(ExportPackage, MissingPiecesAndRefusedNamesWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(INamedMaps&)> change;
        const char* argument;
        int want;
        int logged; // the code of the line written, 0 for none
    };
    const Case cases[] = {
        {"no data object", [](INamedMaps&) {}, "OTHER", 3, 0},
        {"no element list key", [](INamedMaps& m) { m.RemoveKey("EXP", "ALLELEMENTS"); }, "EXP", 3,
         0},
        {"element list missing", [](INamedMaps& m) { m.Destroy("ELEMENTS"); }, "EXP", 3, 0},
        {"no output folder", [](INamedMaps& m) { m.RemoveKey("EXP", "outputDirectory"); }, "EXP", 3,
         7202},
        {"blank output folder", [](INamedMaps& m) { m.SetValue("EXP", "outputDirectory", "  "); },
         "EXP", 3, 7202},
        {"blank name", [](INamedMaps& m) { m.SetValue("EXP", "outputFileName", ""); }, "EXP", 3,
         7202},
        {"name with a hash",
         [](INamedMaps& m) { m.SetValue("EXP", "outputFileName", "Export #1"); }, "EXP", 3, 7202},
        {"name with a slash", [](INamedMaps& m) { m.SetValue("EXP", "outputFileName", "../up"); },
         "EXP", 3, 7202},
        {"name with a backslash",
         [](INamedMaps& m) { m.SetValue("EXP", "outputFileName", "a\\b"); }, "EXP", 3, 7202},
        {"name with a quote", [](INamedMaps& m) { m.SetValue("EXP", "outputFileName", "a\"b"); },
         "EXP", 3, 7202},
        {"folder below a file",
         [](INamedMaps& m) { m.SetValue("EXP", "outputDirectory", "afile/x"); }, "EXP", 3, 7203},
    };
    testsupport::WriteFile("afile", "");
    for (const Case& c : cases) {
        std::remove("errlog.err");
        MakeObject(false, false);
        c.change(Maps());
        EXPECT_EQ(Call("___ExportExecute", c.argument), c.want) << c.what;
        EXPECT_FALSE(fs::exists("out")) << c.what;
        EXPECT_FALSE(fs::exists("logs")) << c.what;
        if (c.logged != 0) {
            EXPECT_EQ(LogMessages(c.logged).size(), 1u) << c.what;
        }
    }
    for (const char* function : {"___ExportDlg", "___ExportCollect", "___ExportConfirm",
                                 "___ExportExecute", "___ExportDataObjectDestroy", "___ExportPack"})
        for (const char* refused : {"", "   ", "$(NOTHING)"})
            EXPECT_EQ(Call(function, refused), -1) << function << " " << refused;
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___ExportExecute", "EXP", nullptr), -1);
    // Without a folder in the context the key generator gives nothing.
    VTL_DB_WD bare;
    bare.setCU(m_session.p);
    MakeObject(false, false);
    EXPECT_EQ(m_session->CallInternalFunction(&bare, "___ExportExecute", "EXP", nullptr), 3);
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(ExportPackage, TheConfirmationDialogFillsTheObjectAndGoesOn) {
    MakeObject(false, false, "", "");
    Maps().RemoveKey("EXP", "outputDirectory");
    Maps().RemoveKey("EXP", "outputFileName");
    m_client->OnCall([&](const testsupport::ScriptedClient::Call& call) {
        if (call.method == "Command" && call.args[0] == "ExportConfirmDlg" &&
            call.args[1] == "EXP") {
            Maps().SetValue("EXP", "outputDirectory", "out");
            Maps().SetValue("EXP", "outputFileName", "MyExport");
        }
    });
    for (const LONG answer : {1, 0, 0})
        m_client->ScriptNumber("Command", answer);
    EXPECT_EQ(Call("___ExportConfirm", "exp"), 1); // cancelled
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_EQ(Call("___ExportConfirm", "exp -noexecute"), 0);
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_EQ(Call("___ExportConfirm", "exp -NoPack"), 0);
    EXPECT_TRUE(fs::exists(Folder() + "AllElements.xml"));
    EXPECT_FALSE(fs::exists("out/MyExport_" + std::string(kStamp) + ".zip"));
    EXPECT_EQ(m_client->CallsOf("Command").size(), 3u);
    EXPECT_EQ(Call("___ExportConfirm", ""), -1);
}

TEST_F(ExportPackage, DestroyingFreesWhatTheChainMade) {
    MakeObject(true, true);
    for (const char* map : {"TYPES", "TYPESALL", "AVAILABLE", "ALL"})
        Maps().Create(map);
    Maps().SetValue("EXP", "EntityTypes", "TYPES");
    Maps().SetValue("EXP", "EntityTypesAll", "TYPESALL");
    Maps().SetValue("EXP", "availableEtypesMap", "AVAILABLE");
    Maps().SetValue("EXP", "allEtypesMap", "ALL");
    Maps().SetValue("EXP", "selectedElements", "S");
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(m_session->GetFolder(logintest::B("EXPORT_ROWS"), &folder), S_OK);
    NamedSelection& named = *m_session->GetNamedSelectionRegistry();
    ASSERT_EQ(named.Selection_Create(folder, "S"), 0);
    Maps().Create("KEEP");
    EXPECT_EQ(Call("___ExportDataObjectDestroy", "exp"), 0);
    for (const char* map :
         {"TYPES", "TYPESALL", "AVAILABLE", "ALL", "ELEMENTS", "LINKS", "HISTORY", "EXP"})
        EXPECT_EQ(Maps().FindMap(map), nullptr) << map;
    EXPECT_NE(Maps().FindMap("KEEP"), nullptr);
    EXPECT_FALSE(named.Exists("S"));

    // Two entries count as no data object.
    Maps().Create("TWO");
    Maps().SetValue("TWO", "a", "1");
    Maps().SetValue("TWO", "b", "2");
    EXPECT_EQ(Call("___ExportDataObjectDestroy", "two"), 2);
    const std::vector<std::string> lines = LogMessages(7201);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Export data object TWO does not exist!"), std::string::npos)
        << lines[0];
    EXPECT_NE(Maps().FindMap("TWO"), nullptr);
    EXPECT_EQ(Call("___ExportDataObjectDestroy", "NONE"), 2);
    EXPECT_EQ(Call("___ExportDataObjectDestroy", " "), -1);
}

} // namespace
