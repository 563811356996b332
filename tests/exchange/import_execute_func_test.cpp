// "___ImportExecute" on each personality: a package loaded into its staging tables, the import
// folder record, the log entry, the check and its counts; a package imported before, refused
// packages and arguments; the importing site quoted, the LIKE test escaped, a failed link load
// reported, one package imported by one session at a time, and no password in the error log.
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "exchange/import_lock.h"
#include "exchange/staging_table_claims.h"
#include "exchange/staging_tables.h"
#include "import_fixture.h"
#include "import_package_files.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "staged_row.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using importtest::ElementRow;
using importtest::HistoryRow;
using importtest::LinkRow;
using importtest::PackageSection;

class ImportExecute : public importtest::ImportOnDatabase,
                      public testing::WithParamInterface<bool> {
protected:
    ImportExecute() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        ImportOnDatabase::SetUp();
        m_context.setCU(m_session.p);
        PutModuleFolder();
        PutImportLogHere();
    }
    // The package of two new elements linked with each other, without history.
    std::string WriteTwoElements(const std::string& folder, const std::string& key) {
        return importtest::WritePackage(
            folder,
            {"QEL_EXP_" + key,
             importtest::kElementColumns,
             {ElementRow(101, "D.DOC", "Pump"), ElementRow(102, "D.DOC", "Valve")}},
            {"QEL_XEXP_" + key, importtest::kLinkColumns, {LinkRow(201, 101, 102, "R1")}});
    }
    int Execute(const char* argument) { return Call(&m_context, "___ImportExecute", argument); }
    std::string ImportFolders() {
        return Rows("SELECT LONG_DESC FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT' ORDER "
                    "BY QELKEY");
    }
    std::string MapValue(const char* key) {
        const char* value = m_session->GetNamedMaps()->GetValue("IMP", key);
        return value != nullptr ? value : "(none)";
    }

    VTL_DB_WD m_context;
};

TEST_P(ImportExecute, LoadsAPackageAndRecordsItsImport) {
    m_session->GetEnvironment().put("LOCATION=O'Hare");
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "5_0")}});
    EXPECT_EQ(Execute("imp -noshow"), 0);
    // A site name with a quote reaches the staged rows as it is.
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS, QEL_IMP_CHANGED, FILE_ORIG_AT FROM "
                   "QEL_EXP_5_0 ORDER BY QELKEY"),
              "101,0,1,O'Hare;102,0,1,O'Hare");
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_XEXP_5_0"), "201,0");
    EXPECT_EQ(ImportFolders(), "QEL_EXP_5_0 QEL_XEXP_5_0 _IMPORT_NO_HISTORY_ 'pkg/'");
    // Linked under the folder of key 2.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT x, ELEMENT e WHERE e.ENTITY_TYPE = "
                   "'QEL.FOLDER.IMPORT' AND ((x.PARENT_QELKEY = 2 AND x.CHILD_QELKEY = e.QELKEY) "
                   "OR (x.CHILD_QELKEY = 2 AND x.PARENT_QELKEY = e.QELKEY))"),
              "1");
    EXPECT_EQ(Rows("SELECT OWNER, CREATE_USER FROM ELEMENT WHERE ENTITY_TYPE = "
                   "'QEL.FOLDER.IMPORT'"),
              "demo,demo");
    // The package's values reach the map unexpanded.
    EXPECT_EQ(MapValue("Export_Info"), "Info $(HOME) #TxNone");
    EXPECT_EQ(MapValue("ALLELEMENTS_Table"), "QEL_EXP_5_0");
    EXPECT_EQ(MapValue("ALLXREFS_Data"), "pkg/QEL_XEXP_5_0_Data.xml");
    EXPECT_EQ(MapValue("ALLHISTORY_Table"), "");
    // MS SQL gives the new tables the owner dbo; Oracle has no such procedure, and the load goes
    // on without a word about it.
    const std::string errors = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(errors.find("sp_changeobjectowner"), std::string::npos) << errors;
    const std::string log = testsupport::ReadFile("log/import.log");
    EXPECT_NE(log.find("Alice Smith"), std::string::npos) << log;
    EXPECT_NE(log.find("QEL_EXP_5_0"), std::string::npos) << log;
    // The summary: no conflict, none changed, none unchanged, two new.
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[2], "64");
    EXPECT_NE(boxes[0].args[0].find("\n\n0\t "), std::string::npos) << boxes[0].args[0];
    EXPECT_NE(boxes[0].args[0].find("\n2\t "), std::string::npos) << boxes[0].args[0];

    // The same package again: refused before anything is loaded.
    EXPECT_EQ(Execute("IMP -noshow"), 2);
    ASSERT_EQ(m_client->CallsOf("MessageBox").size(), 2u);
    EXPECT_EQ(m_client->CallsOf("MessageBox")[1].args[2], "16");
    std::remove("errlog.err");
    EXPECT_EQ(Execute("IMP -silent"), 2);
    EXPECT_EQ(m_client->CallsOf("MessageBox").size(), 2u);
    EXPECT_EQ(testsupport::LogMessages(7501).size(), 1u);
    EXPECT_EQ(ImportFolders(), "QEL_EXP_5_0 QEL_XEXP_5_0 _IMPORT_NO_HISTORY_ 'pkg/'");
}

TEST_P(ImportExecute, StagedStatusesAreCounted) {
    // Records are one record by their identifiers: the staged ones carry theirs.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT, OWNER, RIGHTS) VALUES (101, "
        "'D.DOC', 'Pump', 'I-101', 'demo', 3)"); // unchanged
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (102, 'D.DOC', 'Old', "
        "'I-102')");                     // changed
    StoreElement(103, "OTHER", "Other"); // conflict
    Map("IMP", {{"ImportPackageFile",
                 importtest::WritePackage("pkg", {"QEL_EXP_6",
                                                  importtest::kElementColumns,
                                                  {ElementRow(101, "D.DOC", "Pump", "I-101"),
                                                   ElementRow(102, "D.DOC", "Valve", "I-102"),
                                                   ElementRow(103, "D.DOC", "Other", "I-103"),
                                                   ElementRow(104, "D.DOC", "New", "I-104")}})}});
    Execute("IMP -noshow");
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_EXP_6 ORDER BY QELKEY"),
              "101,6;102,2;103,1;104,0");
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_FALSE(boxes.empty());
    const std::string summary = boxes.back().args[0];
    const std::size_t first = summary.find("\n\n");
    ASSERT_NE(first, std::string::npos) << summary;
    std::string figures;
    for (std::size_t at = first + 1; at != std::string::npos; at = summary.find('\n', at + 1))
        figures += summary.substr(at + 1, 1);
    EXPECT_EQ(figures, "1111") << summary;
}

TEST_P(ImportExecute, RefusedPackagesLoadNothing) {
    struct Case {
        const char* name;
        const char* ini; // null: no ImportPackageFile
        int want;
        const char* named = "VANTREL_Export.ini"; // the file the refusal names
    };
    const std::string schema = importtest::MappingSchema("QEL_EXP_9", importtest::kElementColumns);
    testsupport::WriteFile("s.xml", schema);
    testsupport::WriteFile("d.xml", importtest::DataFile({ElementRow(1, "D.DOC", "A")}));
    const Case cases[] = {
        {"no package", nullptr, -1},
        {"no schema", "[AllElements]\nData=d.xml\nTableName=QEL_EXP_9\n", 2},
        {"no table", "[AllElements]\nData=d.xml\nSchema=s.xml\n", 2},
        {"system table", "[AllElements]\nData=d.xml\nSchema=s.xml\nTableName=ELEMENT\n", 2},
        {"semicolon", "[AllElements]\nData=d.xml\nSchema=s.xml\nTableName=QEL_EXP_9;x\n", 2},
        {"schema of another table",
         "[AllElements]\nData=d.xml\nSchema=s.xml\nTableName=QEL_EXP_8\n", 2, "s.xml"},
        {"folder part", "[AllElements]\nData=d.xml\nSchema=../s.xml\nTableName=QEL_EXP_9\n", 2},
        {"no ini", "not an ini at all", 2},
    };
    for (const Case& c : cases) {
        if (c.ini != nullptr) {
            testsupport::WriteFile("VANTREL_Export.ini", c.ini);
            Map("IMP", {{"ImportPackageFile", "VANTREL_Export.ini"}});
        } else {
            Map("IMP", {});
        }
        std::remove("errlog.err");
        const std::size_t shown = m_client->CallsOf("SetStatusBar").size();
        EXPECT_EQ(Execute("IMP -silent"), c.want) << c.name;
        EXPECT_EQ(ImportFolders(), "") << c.name;
        EXPECT_FALSE(StagingTableExists(&m_context, "QEL_EXP_9")) << c.name;
        // The user is told why: the error log, and the status line of a silent import.
        EXPECT_EQ(testsupport::LogMessages(7501).size(), 1u) << c.name;
        const auto lines = m_client->CallsOf("SetStatusBar");
        ASSERT_GT(lines.size(), shown) << c.name;
        EXPECT_NE(lines.back().args[0].find(c.ini != nullptr ? c.named : "IMP"), std::string::npos)
            << c.name << ": " << lines.back().args[0];
    }
    EXPECT_EQ(MapValue("ALLELEMENTS_Schema"), "");
    // A package that does not exist, not silent: the message box names it.
    Map("IMP", {{"ImportPackageFile", "gone/VANTREL_Export.ini"}});
    EXPECT_EQ(Execute("IMP -noshow"), 2);
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].args[0].find("gone/VANTREL_Export.ini"), std::string::npos)
        << boxes[0].args[0];
    EXPECT_EQ(boxes[0].args[2], "16");
    EXPECT_EQ(Call(nullptr, "___ImportExecute", "IMP"), -1);
    EXPECT_EQ(Execute("  "), -1);
    EXPECT_EQ(Execute("$(NO_SUCH_VARIABLE)"), -1);
}

// A package below a long folder path: its ini is found and the import folder record keeps the
// whole folder; a folder too long for the record refuses the package with its length, and
// nothing is loaded.
TEST_P(ImportExecute, APackageBelowALongPathIsImportedWithItsWholeFolder) {
    struct Case {
        std::size_t length; // of the package's folder path
        int want;
    };
    const Case cases[] = {{300, 0}, {2100, 2}};
    int key = 1;
    for (const Case& c : cases) {
        std::string folder = fs::current_path().string() + "/p" + std::to_string(key);
        while (folder.size() < c.length)
            folder +=
                "/" + std::string(std::min<std::size_t>(c.length - folder.size() - 1, 99), 'p');
        const std::string table = std::to_string(key++) + "_0";
        Map("IMP", {{"ImportPackageFile", WriteTwoElements(folder, table)}});
        std::remove("errlog.err");
        EXPECT_EQ(Execute("IMP -silent"), c.want) << c.length;
        const std::string record = Rows("SELECT LONG_DESC FROM ELEMENT WHERE ENTITY_TYPE = "
                                        "'QEL.FOLDER.IMPORT' AND LONG_DESC LIKE 'QEL|_EXP|_" +
                                        table + " %' ESCAPE '|'");
        if (c.want == 0) {
            EXPECT_EQ(record, "QEL_EXP_" + table + " QEL_XEXP_" + table + " _IMPORT_NO_HISTORY_ '" +
                                  folder + "/'")
                << c.length;
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM QEL_EXP_" + table), "2") << c.length;
            continue;
        }
        EXPECT_EQ(record, "") << c.length;
        EXPECT_FALSE(StagingTableExists(&m_context, "QEL_EXP_" + table)) << c.length;
        const std::vector<std::string> logged = testsupport::LogMessages(7501);
        ASSERT_EQ(logged.size(), 1u) << c.length;
        EXPECT_NE(logged[0].find(std::to_string(c.length + 1) + " characters"), std::string::npos)
            << logged[0];
    }
}

TEST_P(ImportExecute, AnotherPackagesNameIsNoEarlierImport) {
    // "_" is a LIKE wildcard: unescaped, this record would stand for QEL_EXP_5_0 too.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, LONG_DESC) VALUES (900, "
        "'QEL.FOLDER.IMPORT', 'QEL_EXP_5A0 _IMPORT_NO_XREF_ _IMPORT_NO_HISTORY_ ''x/''')");
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "5_0")}});
    EXPECT_EQ(Execute("IMP -silent"), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM QEL_EXP_5_0"), "2");
}

TEST_P(ImportExecute, AFailedLinkLoadIsNoSuccess) {
    const std::string ini = WriteTwoElements("pkg", "7");
    testsupport::WriteFile("pkg/QEL_XEXP_7_Data.xml", "<QEL_SYSTEMS><VANTREL><DATA><ROW>");
    Map("IMP", {{"ImportPackageFile", ini}});
    EXPECT_EQ(Execute("IMP -silent"), 3);
    // What was done stays: the staged elements, checked, and the import folder record.
    EXPECT_EQ(Rows("SELECT QELKEY, QEL_IMP_STATUS FROM QEL_EXP_7 ORDER BY QELKEY"), "101,0;102,0");
    EXPECT_EQ(ImportFolders(), "QEL_EXP_7 QEL_XEXP_7 _IMPORT_NO_HISTORY_ 'pkg/'");
}

// The import folder record and its link under the folder of key 2 are written together. With the
// link refused, and every delete of an import folder record refused too (as a full disk refuses
// a write that would take the record back), no record stays without its link: the import stops
// (-2), and once the database takes the link, the import of the package again brings it, never
// refused as imported before.
TEST_P(ImportExecute, TheImportFolderRecordArrivesWithItsLinkOrNotAtAll) {
    const std::string& file = m_made.database_file;
    ASSERT_EQ(testsupport::MakeRefusingTrigger(
                  file, "refuse_link",
                  "BEFORE INSERT ON XREF_ELEMENT WHEN NEW.PARENT_QELKEY = 2 OR "
                  "NEW.CHILD_QELKEY = 2"),
              0);
    ASSERT_EQ(testsupport::MakeRefusingTrigger(
                  file, "refuse_delete",
                  "BEFORE DELETE ON ELEMENT WHEN OLD.ENTITY_TYPE = 'QEL.FOLDER.IMPORT'"),
              0);
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "8")}});
    EXPECT_EQ(Execute("IMP -silent"), -2);
    EXPECT_EQ(ImportFolders(), "");
    ASSERT_EQ(testsupport::DropRefusingTrigger(file, "refuse_link"), 0);
    EXPECT_EQ(Execute("IMP -silent"), 0);
    EXPECT_EQ(ImportFolders(), "QEL_EXP_8 QEL_XEXP_8 _IMPORT_NO_HISTORY_ 'pkg/'");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM XREF_ELEMENT x, ELEMENT e WHERE e.ENTITY_TYPE = "
                   "'QEL.FOLDER.IMPORT' AND ((x.PARENT_QELKEY = 2 AND x.CHILD_QELKEY = e.QELKEY) "
                   "OR (x.CHILD_QELKEY = 2 AND x.PARENT_QELKEY = e.QELKEY))"),
              "1");
}

// A part of the package that cannot be loaded is told (the error log, the status line, a message
// box unless silent), naming the file, the row and the reason, and the import answers 3; the rest
// is staged, checked and imported.
TEST_P(ImportExecute, APartThatCannotBeLoadedIsToldAndTheRestArrives) {
    enum class Spoil { kRemoved, kReplaced, kDataOutside };
    struct Case {
        const char* name;
        const char* part; // the section spoiled: "XEXP" links, "HEXP" history
        Spoil spoil;
        std::string content; // the data file's new content
        const char* told;    // what the told reason holds besides the file's name
        bool silent;
    };
    const Case cases[] = {
        {"links file missing", "XEXP", Spoil::kRemoved, "", ": cannot be read", true},
        {"history file missing", "HEXP", Spoil::kRemoved, "", ": cannot be read", false},
        {"links file of garbage", "XEXP", Spoil::kReplaced, "garbage", ": refused, no XML", true},
        {"history file with a DOCTYPE", "HEXP", Spoil::kReplaced,
         "<?xml version='1.0'?>\r\n<!DOCTYPE QEL_SYSTEMS [<!ENTITY e \"x\">]>\r\n<QEL_SYSTEMS>"
         "<VANTREL><DATA><ROW><QELKEY>1</QELKEY><IDENT>&e;</IDENT></ROW></DATA></VANTREL>"
         "</QEL_SYSTEMS>",
         ": refused, a DOCTYPE", true},
        {"links Data outside the package", "XEXP", Spoil::kDataOutside, "",
         " names no file of the package", true},
        {"a links row the staging load refuses", "XEXP", Spoil::kReplaced,
         importtest::DataFile({LinkRow(1, 1, 2, "R"), LinkRow(1, 2, 1, "R")}), ", row 2: ", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        const int base = 1000 * number;
        const std::string key = "7" + std::to_string(number);
        const std::string folder = "pkg" + key;
        const std::string ident = "P-" + std::to_string(base);
        const std::string ini = importtest::WritePackage(
            folder,
            {"QEL_EXP_" + key,
             importtest::kElementColumns,
             {ElementRow(base + 301, "DEMO.PART", "Top", ident),
              ElementRow(base + 302, "DEMO.PART", "Low", ident + "L")}},
            {"QEL_XEXP_" + key,
             importtest::kLinkColumns,
             {LinkRow(base + 401, base + 301, base + 302, "DEMO.PART.STRUCT")}},
            {"QEL_HEXP_" + key, importtest::kHistoryColumns, {HistoryRow(base + 501, ident, "A")}});
        const std::string data = "QEL_" + std::string(c.part) + "_" + key + "_Data.xml";
        switch (c.spoil) {
        case Spoil::kRemoved:
            fs::remove(folder + "/" + data);
            break;
        case Spoil::kReplaced:
            testsupport::WriteFile(folder + "/" + data, c.content);
            break;
        case Spoil::kDataOutside: {
            std::string text = testsupport::ReadFile(ini);
            text.replace(text.find("Data=" + data), 5, "Data=../");
            testsupport::WriteFile(ini, text);
            fs::copy_file(folder + "/" + data, data);
            break;
        }
        }
        Map("IMP", {{"ImportPackageFile", ini}});
        std::remove("errlog.err");
        const std::size_t boxes = m_client->CallsOf("MessageBox").size();
        EXPECT_EQ(Execute(c.silent ? "IMP -silent" : "IMP -noshow"), 3);

        const std::vector<std::string> logged = testsupport::LogMessages(7501);
        ASSERT_EQ(logged.size(), 1u);
        for (const std::string& part : {data, std::string(c.told)})
            EXPECT_NE(logged[0].find(part), std::string::npos) << part << " / " << logged[0];
        const auto lines = m_client->CallsOf("SetStatusBar");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().args[0], logged[0]);
        const auto shown = m_client->CallsOf("MessageBox");
        if (c.silent) {
            EXPECT_EQ(shown.size(), boxes);
        } else {
            // The part not loaded, then the check's summary.
            ASSERT_EQ(shown.size(), boxes + 2);
            EXPECT_EQ(shown[boxes].args[2], "16");
            EXPECT_NE(logged[0].find(shown[boxes].args[0]), std::string::npos)
                << shown[boxes].args[0];
        }

        // What was loaded arrives.
        for (const int element : {base + 301, base + 302}) {
            VTL_DB_WD row;
            importtest::OnStagedRow(*m_session, "QEL_EXP_" + key, element, row);
            EXPECT_EQ(Call(&row, "___ImportElement", "-silent"), 0) << element;
        }
        const std::string keys = std::to_string(base + 301) + ", " + std::to_string(base + 302);
        EXPECT_EQ(Rows("SELECT NAME FROM ELEMENT WHERE QELKEY IN (" + keys + ") ORDER BY QELKEY"),
                  "Top;Low");
        const bool links = std::string(c.part) != "XEXP";
        EXPECT_EQ(
            Rows("SELECT COUNT(*) FROM XREF_ELEMENT WHERE QELKEY = " + std::to_string(base + 401)),
            links ? "1" : "0");
        EXPECT_EQ(
            Rows("SELECT COUNT(*) FROM HISTORY_PART WHERE QELKEY = " + std::to_string(base + 501)),
            links ? "0" : "1");
    }
}

// A refused elements file refuses the package, naming the file and the real reason.
TEST_P(ImportExecute, ARefusedElementsFileIsNamedWithItsReason) {
    struct Case {
        const char* name;
        std::string data;
        int want;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"a DOCTYPE",
         "<?xml version='1.0'?>\r\n<!DOCTYPE QEL_SYSTEMS [<!ENTITY e \"x\">]>\r\n<QEL_SYSTEMS>"
         "<VANTREL><DATA><ROW><QELKEY>1</QELKEY><NAME>&e;</NAME></ROW></DATA></VANTREL>"
         "</QEL_SYSTEMS>",
         2,
         {": refused, a DOCTYPE"}},
        {"a value of 200,000 characters",
         importtest::DataFile({ElementRow(1, "D.DOC", std::string(200000, 'x'))}),
         2,
         {": refused, row 1, column NAME: the value \"xxxx", "(200000 characters)"}},
        {"a row the staging load refuses",
         importtest::DataFile({ElementRow(1, "D.DOC", "A"), ElementRow(1, "D.DOC", "B")}),
         -2,
         {", row 2: "}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "8" + std::to_string(++number);
        const std::string folder = "pkg" + key;
        const std::string ini = importtest::WritePackage(
            folder, {"QEL_EXP_" + key, importtest::kElementColumns, {ElementRow(1, "D.DOC", "A")}});
        const std::string data = "QEL_EXP_" + key + "_Data.xml";
        testsupport::WriteFile(folder + "/" + data, c.data);
        Map("IMP", {{"ImportPackageFile", ini}});
        std::remove("errlog.err");
        EXPECT_EQ(Execute("IMP -noshow"), c.want);
        EXPECT_EQ(ImportFolders(), "");
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_FALSE(boxes.empty());
        const std::string shown = boxes.back().args[0];
        EXPECT_EQ(boxes.back().args[2], "16");
        EXPECT_LT(shown.size(), 300u) << shown;
        std::vector<std::string> parts = c.told;
        parts.push_back(data);
        for (const std::string& part : parts)
            EXPECT_NE(shown.find(part), std::string::npos) << part << " / " << shown;
        const std::vector<std::string> logged = testsupport::LogMessages(7501);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(shown), std::string::npos) << logged[0];
        EXPECT_NE(m_client->CallsOf("SetStatusBar").back().args[0].find(shown), std::string::npos);
    }
}

TEST_P(ImportExecute, OnePackageIsImportedByOneSessionAtATime) {
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "5_0")}});
    {
        // Another session's import of the same package holds the lock.
        const auto other = LockPackageImport(*m_session, "qel_exp_5_0");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(Execute("IMP -silent"), 2);
        EXPECT_EQ(ImportFolders(), "");
        EXPECT_EQ(MapValue("ALLELEMENTS_Table"), "(none)"); // nothing loaded
        // Another package is not held up.
        Map("IMP2", {{"ImportPackageFile", WriteTwoElements("pkg2", "5_1")}});
        EXPECT_EQ(Call(&m_context, "___ImportExecute", "IMP2 -silent"), 0);
    }
    EXPECT_EQ(Execute("IMP -silent"), 0);
    EXPECT_EQ(Execute("IMP -silent"), 2);
    EXPECT_EQ(
        Rows("SELECT COUNT(*) FROM ELEMENT WHERE LONG_DESC LIKE 'QEL|_EXP|_5|_0 %' ESCAPE '|'"),
        "1");
}

// A package refused while another session imports into its staging tables is told with the
// package that import claimed them for.
TEST_P(ImportExecute, TheRefusalOfAPackageBeingImportedNamesTheOtherPackage) {
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "5_0")}});
    const auto other = LockPackageImport(*m_session, "qel_exp_5_0");
    ASSERT_NE(other, nullptr);
    {
        CVantrelConnection connection(m_session, database::kDefaultConnectionName);
        exchange::ClaimStagingTables(connection, {"QEL_EXP_5_0"}, "other-package-id",
                                     "/elsewhere/VANTREL_Export.ini");
    }
    MakeElementsTable("QEL_EXP_5_0");
    EXPECT_EQ(Execute("IMP -silent"), 2);
    const std::vector<std::string> logged = testsupport::LogMessages(7501);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("QEL_EXP_5_0"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("other-package-id (/elsewhere/VANTREL_Export.ini)"), std::string::npos)
        << logged[0];
}

TEST_P(ImportExecute, TheTraceShowsNoPassword) {
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    Map("IMP", {{"ImportPackageFile", WriteTwoElements("pkg", "5_0")}});
    EXPECT_EQ(Execute("IMP -silent"), 0);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("QYF_CALL"), std::string::npos) << log;
    EXPECT_EQ(log.find(m_made.password), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportExecute, testing::Bool(),
                         importtest::PersonalityName);

} // namespace
