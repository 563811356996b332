// "___ImportExecute" tells packages apart by their identity, not by their staging tables' names,
// on each personality: the same package again is imported before, another one of the same names
// is not; a package whose staging tables hold another package's import (finished, cut short
// before its import folder record, or of no package the import knows) is refused, naming the
// table, that package and the line that finishes its import, and nothing of it is loaded; the
// import cut short is finished by its own import line.
#include "exchange/staging_tables.h"
#include "import_fixture.h"
#include "import_package_files.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/scripted_client.h"
#include "support/shipped_texts_here.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using importtest::ElementRow;
using importtest::LinkRow;

class ImportPackageIdentity : public importtest::ImportOnDatabase,
                              public testing::WithParamInterface<bool> {
protected:
    ImportPackageIdentity() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        testsupport::CopyShippedTextsHere();
        ImportOnDatabase::SetUp();
        m_context.setCU(m_session.p);
        PutModuleFolder();
        PutImportLogHere();
    }
    // The package in the folder: an element of the name linked below the element of key 101, in
    // the staging tables of the key, its ini giving the identity (none when empty).
    static std::string WritePackage(const std::string& folder, const std::string& key,
                                    const std::string& identity, const std::string& name) {
        const std::string ini = importtest::WritePackage(
            folder,
            {"QEL_EXP_" + key,
             importtest::kElementColumns,
             {ElementRow(101, "D.DOC", "Pump"), ElementRow(102, "D.DOC", name)}},
            {"QEL_XEXP_" + key, importtest::kLinkColumns, {LinkRow(201, 101, 102, "R1")}});
        if (!identity.empty()) {
            std::string text = testsupport::ReadFile(ini);
            const std::string section = "[VANTREL_Export]\r\n";
            text.insert(text.find(section) + section.size(), "Export_Id=" + identity + "\r\n");
            testsupport::WriteFile(ini, text);
        }
        return ini;
    }
    // ___ImportExecute of the package under the map IMP, silent.
    int Import(const std::string& ini) {
        Map("IMP", {{"ImportPackageFile", ini}});
        std::remove("errlog.err");
        return Call(&m_context, "___ImportExecute", "IMP -silent");
    }
    // The refusal told on the status line (and in the error log, the same).
    std::string Told() {
        const std::vector<std::string> logged = testsupport::LogMessages(7501);
        const auto lines = m_client->CallsOf("SetStatusBar");
        if (logged.size() != 1 || lines.empty())
            return "(" + std::to_string(logged.size()) + " refusals logged)";
        EXPECT_EQ(lines.back().args[0], logged[0]);
        return logged[0];
    }
    std::string ImportFolders() {
        return Rows("SELECT LONG_DESC FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT' ORDER "
                    "BY QELKEY");
    }
    std::string Staged(const std::string& table) {
        return Rows("SELECT NAME FROM " + table + " ORDER BY QELKEY");
    }

    VTL_DB_WD m_context;
};

// The same package again, from another folder, is refused as staged before; another package of the
// same staging tables' names is refused, its rows never staged: the finished import's tables hold
// it.
TEST_P(ImportPackageIdentity, TheSamePackageIsImportedBeforeAnotherIsRefusedByItsTables) {
    const std::string first = WritePackage("pkg1", "5_0", "1a2b3c", "Valve");
    ASSERT_EQ(Import(first), 0);
    fs::copy("pkg1", "again");
    EXPECT_EQ(Import("again/VANTREL_Export.ini"), 2);
    // Its elements are staged, not yet imported: the refusal says so.
    EXPECT_NE(Told().find("This package was staged before by demo: 2 of its elements are not "
                          "imported yet"),
              std::string::npos)
        << Told();

    const std::string other = WritePackage("pkg2", "5_0", "4d5e6f", "Gate");
    EXPECT_EQ(Import(other), 2);
    const std::string told = Told();
    for (const std::string& part :
         {std::string("The staging table QEL_EXP_5_0 holds the import of the package 1a2b3c (") +
              first + ")",
          std::string("Finish that import first: ___ForAllRela(db=QEL_EXP_5_0 "
                      "\"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent)")})
        EXPECT_NE(told.find(part), std::string::npos) << part << " / " << told;
    EXPECT_EQ(told.find("imported before"), std::string::npos) << told;
    EXPECT_EQ(Staged("QEL_EXP_5_0"), "Pump;Valve");
    EXPECT_EQ(ImportFolders(), "QEL_EXP_5_0 QEL_XEXP_5_0 _IMPORT_NO_HISTORY_ 'pkg1/'");
    const char* table = m_session->GetNamedMaps()->GetValue("IMP", "ALLELEMENTS_Table");
    EXPECT_EQ(table != nullptr ? std::string(table) : "", ""); // nothing to import from

    // A package without an identity of its own is known by its ini file.
    const std::string plain = WritePackage("pkg3", "6_0", "", "Gate");
    ASSERT_EQ(Import(plain), 0);
    fs::copy("pkg3", "plain");
    EXPECT_EQ(Import("plain/VANTREL_Export.ini"), 2);
    EXPECT_NE(Told().find("staged before"), std::string::npos) << Told();
}

// An import cut short before its import folder record leaves its staging tables: another package
// of the same names is refused with the line that imports the first package again, which then
// goes on with its tables and makes its record; afterwards it is refused as staged before.
TEST_P(ImportPackageIdentity, AnImportCutShortBeforeItsRecordHoldsItsTablesUntilItIsFinished) {
    const std::string first = WritePackage("pkg1", "5_0", "1a2b3c", "Valve");
    ASSERT_EQ(Import(first), 0);
    // As if it had been cut short before the record: the staged tables stay, no record.
    Run("DELETE FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT'");

    const std::string other = WritePackage("pkg2", "5_0", "4d5e6f", "Gate");
    EXPECT_EQ(Import(other), 2);
    const std::string told = Told();
    for (const std::string& part :
         {std::string("The staging table QEL_EXP_5_0 holds the import of the package 1a2b3c (") +
              first + ")",
          "Finish that import first: ___ImportDlg(IMP -silent \"" + first +
              "\"); ___ForAllRela(db=#(Map get IMP ALLELEMENTS_Table) \"QEL_MASTER_ELEMENT = 1\" "
              "___ImportElement -struct -silent)"})
        EXPECT_NE(told.find(part), std::string::npos) << part << " / " << told;
    EXPECT_EQ(ImportFolders(), "");
    EXPECT_EQ(Staged("QEL_EXP_5_0"), "Pump;Valve");

    EXPECT_EQ(Import(first), 0);
    EXPECT_EQ(ImportFolders(), "QEL_EXP_5_0 QEL_XEXP_5_0 _IMPORT_NO_HISTORY_ 'pkg1/'");
    EXPECT_EQ(Staged("QEL_EXP_5_0"), "Pump;Valve");
    EXPECT_EQ(Import(first), 2);
    EXPECT_NE(Told().find("staged before"), std::string::npos) << Told();
}

// The line that finishes an import cut short names its package's file as data: a folder whose
// name holds the marks of the substitution, or a quote, is named as it is and runs nothing. The
// line's import dialog, told not to go on, leaves the map naming that very file.
TEST_P(ImportPackageIdentity, TheFinishingLineNamesAMarkedFolderAsData) {
    const char* kFolders[] = {"inj #(Call ___ErrLog CANARY) $(USERID)",
                              "single ' and #(#) @(USERID) #(Map size IMP)"};
    int number = 0;
    for (const char* folder : kFolders) {
        SCOPED_TRACE(folder);
        const std::string key = std::to_string(5 + number++);
        const std::string first = WritePackage(folder, key, "1a2b3c" + key, "Valve");
        ASSERT_EQ(Import(first), 0);
        Run("DELETE FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT'");
        const std::string other = WritePackage("other" + key, key, "4d5e6f" + key, "Gate");
        EXPECT_EQ(Import(other), 2);
        const std::string told = Told();
        const std::string lead = "Finish that import first: ___ImportDlg(IMP ";
        const std::size_t at = told.find(lead);
        const std::size_t end = told.find("); ___ForAllRela(db=#(Map get IMP ", at);
        ASSERT_TRUE(at != std::string::npos && end != std::string::npos) << told;
        const std::string rest = told.substr(at + lead.size(), end - at - lead.size());
        std::remove("errlog.err");
        m_session->GetNamedMaps()->SetValue("IMP", "ImportPackageFile", "");
        Call(&m_context, "___ImportDlg", ("IMP -nounpack -noexec " + rest).c_str());
        EXPECT_EQ(testsupport::LogMessages(99999).size(), 0u) << rest; // ___ErrLog not called
        const char* named = m_session->GetNamedMaps()->GetValue("IMP", "ImportPackageFile");
        EXPECT_EQ(named != nullptr ? std::string(named) : "", first) << rest;
    }
}

// A staging table no import claimed (made by hand), named by a package for its elements or its
// links, is neither loaded into nor imported from.
TEST_P(ImportPackageIdentity, AStagingTableOfNoKnownPackageIsNotTaken) {
    struct Case {
        const char* made;     // the table that is there
        const char* elements; // the package's key of its elements staging table
        const char* links;    // and of its link staging table
    };
    const Case cases[] = {{"QEL_EXP_7", "7", "7"}, {"QEL_XEXP_8", "9", "8"}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        const std::string made = c.made;
        if (made.rfind("QEL_EXP_", 0) == 0)
            MakeElementsTable(made);
        else
            MakeLinksTable(made);
        const std::string folder = "pkg" + std::to_string(++number);
        std::string ini = importtest::WritePackage(
            folder,
            {std::string("QEL_EXP_") + c.elements,
             importtest::kElementColumns,
             {ElementRow(101, "D.DOC", "Pump")}},
            {std::string("QEL_XEXP_") + c.links, importtest::kLinkColumns, {}});
        EXPECT_EQ(Import(ini), 2);
        const std::string told = Told();
        for (const std::string& part :
             {"The staging table " + made + " holds the import of a package that is not known",
              std::string("Finish that import first: ___ForAllRela(db=QEL_EXP_") + c.links +
                  " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent)"})
            EXPECT_NE(told.find(part), std::string::npos) << part << " / " << told;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM " + made), "0");
        const std::string elements = std::string("QEL_EXP_") + c.elements;
        EXPECT_TRUE(elements == made || !StagingTableExists(&m_context, elements));
        EXPECT_EQ(ImportFolders(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ImportPackageIdentity, testing::Bool(),
                         importtest::PersonalityName);

} // namespace
