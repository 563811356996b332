// The bulk-import command of a package data file on each personality: the session's
// RunImportCommand loads a file through QYF_CALL of the library "qyfcall.so" declared on the
// folder Folder_Root, the command text escapes the signs that substitution would expand, other
// commands answer -1 with a line, and no line shows the database password.
#include "database/import_command.h"
#include "import_fixture.h"
#include "interfaces/vantrel_folder_interface.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Maps each ROW element to a row of QEL_EXP_7, keyed by QELKEY. The load creates that table
// itself, so a test must not create it beforehand; the names here have to match the elements in
// kData and the columns the tests select.
constexpr const char* kSchema =
    "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n"
    "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\r\n"
    "xmlns:sql=\"urn:schemas-microsoft-com:mapping-schema\">\r\n"
    "<xsd:element name=\"ROW\" sql:relation=\"QEL_EXP_7\" sql:key-fields=\"QELKEY\">\r\n"
    "<xsd:complexType>\r\n<xsd:sequence>\r\n"
    "<xsd:element name=\"QELKEY\" sql:field=\"QELKEY\" type=\"xsd:double\" "
    "sql:datatype=\"numeric(18,5)\"/>\r\n"
    "<xsd:element name=\"NAME\" sql:field=\"NAME\" type=\"xsd:string\" "
    "sql:datatype=\"varchar(20)\"/>\r\n"
    "</xsd:sequence>\r\n</xsd:complexType>\r\n</xsd:element>\r\n</xsd:schema>";
// One row, which the tests read back as "1,Pump": the numeric(18,5) key 1 shows without decimals.
constexpr const char* kData = "<QEL_SYSTEMS><VANTREL><DATA><ROW><QELKEY>1</QELKEY><NAME>Pump"
                              "</NAME></ROW></DATA></VANTREL></QEL_SYSTEMS>";

// The bool parameter picks the personality. SetUp writes both files under relative names, so the
// tests find, load and rename them in the current directory.
class ImportCommand : public importtest::ImportOnDatabase,
                      public testing::WithParamInterface<bool> {
protected:
    ImportCommand() : ImportOnDatabase(GetParam()) {}
    void SetUp() override {
        ImportOnDatabase::SetUp();
        PutModuleFolder();
        testsupport::WriteFile("s.xml", kSchema);
        testsupport::WriteFile("d.xml", kData);
    }
};

// Loads the same pair twice. The first run answers 0 and creates the table; the second answers 1,
// not the -1 of a refused command, and logs the table's name.
TEST_P(ImportCommand, LoadsThroughTheBulkImportScript) {
    EXPECT_EQ(m_session->RunImportCommand("d.xml", "s.xml"), 0);
    EXPECT_EQ(Rows("SELECT QELKEY, NAME FROM QEL_EXP_7"), "1,Pump");
    // Again: the table exists.
    EXPECT_EQ(m_session->RunImportCommand("d.xml", "s.xml"), 1);
    // Read after both runs, so the password check covers the lines of the failed load too.
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("QEL_EXP_7 exists"), std::string::npos) << log;
    EXPECT_EQ(log.find(m_made.password), std::string::npos) << log;
}

// Each of $, # and @ is wrapped as #(sign), so a$b#c@d becomes a#($)b#(#)c#(@)d, while the
// apostrophe stays as it is. The connect string stands in single quotes, the file names in double
// quotes, schema before data; RunImportCommand takes the data file first.
TEST_P(ImportCommand, TheCommandTextEscapesExpandingSigns) {
    CImportCommand command;
    command.SetScript("QELDMsSqlBulkImport.qyf");
    command.SetConnectString("Provider=SQLOLEDB;Password=a$b#c@d'e");
    command.SetSchemaFile("s.xml");
    command.SetDataFile("d.xml");
    EXPECT_EQ(command.CommandText(), "QELDMsSqlBulkImport.qyf IMPORTXML "
                                     "'Provider=SQLOLEDB;Password=a#($)b#(#)c#(@)d'e' "
                                     "\"s.xml\" \"d.xml\"");
}

// The package's files in a folder named with the language's signs are loaded from that folder:
// its name runs nothing.
TEST_P(ImportCommand, AFolderNamedWithTheSignsIsLoadedFrom) {
    // Holds a call and two variable forms, one for each sign, and blanks that only the quotes
    // around the file names keep together.
    const std::string folder = "pkg #(Call ___ErrLog CANARY) $(USERID) @(USERID)";
    std::filesystem::create_directory(folder);
    std::filesystem::rename("s.xml", folder + "/s.xml");
    std::filesystem::rename("d.xml", folder + "/d.xml");
    // Starts an empty log, so that the count of 99999 lines below covers this load alone.
    std::remove("errlog.err");
    EXPECT_EQ(m_session->RunImportCommand((folder + "/d.xml").c_str(), (folder + "/s.xml").c_str()),
              0);
    EXPECT_EQ(Rows("SELECT QELKEY, NAME FROM QEL_EXP_7"), "1,Pump");
    EXPECT_EQ(testsupport::LogMessages(99999).size(), 0u);
}

// Refusal has two stages: without a folder in the context the function is not found and the answer
// is 99 whatever the argument; with Folder_Root set, the library itself refuses with -1 and one
// 8003 line.
TEST_P(ImportCommand, OtherCommandsAreRefused) {
    VTL_DB_WD context;
    context.setCU(m_session.p);
    // Another script, another verb, and a command without its files.
    for (const char* argument : {"other.qyf IMPORTXML 'x' \"s.xml\" \"d.xml\"",
                                 "QELDMsSqlBulkImport.qyf EXPORTXML 'x' \"s.xml\" \"d.xml\"",
                                 "QELDMsSqlBulkImport.qyf IMPORTXML 'x'"}) {
        EXPECT_EQ(m_session->DispatchFunction(&context, "qyf_call", argument, ""), 99)
            << "no context on Folder_Root";
    }
    // On Folder_Root the library answers.
    CComPtr<IVantrelFolder> root;
    // Asserted, as the context needs this folder for the call below to reach the library.
    ASSERT_EQ(m_session->GetFolder(logintest::B("Folder_Root"), &root), S_OK);
    context.setIFolder(root);
    std::remove("errlog.err");
    EXPECT_EQ(m_session->DispatchFunction(&context, "QYF_CALL",
                                          "other.qyf IMPORTXML 'x' \"s.xml\" \"d.xml\"", ""),
              -1);
    EXPECT_EQ(testsupport::LogMessages(8003).size(), 1u);
}

// Bool() yields false and true, so each test above runs once on each personality.
INSTANTIATE_TEST_SUITE_P(Personalities, ImportCommand, testing::Bool(),
                         importtest::PersonalityName);

} // namespace
