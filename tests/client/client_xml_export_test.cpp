// The console client's calls of the XML export, run as a program against a fresh demo database:
// one shell line that lists the element "Status demo" in a map, writes it into a data file
// through the demo's record function WriteXMLRecord and writes the mapping schema of the folder
// ELEMENT; both files read back with pugixml. Then the element's name through
// "#(recordbuffer __CURRENT__ ...)" in the error log.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientXmlExportTest : public clienttest::DemoDatabaseTest {
protected:
    void SetUp() override {
        DemoDatabaseTest::SetUp();
        // The drawing "Status demo", unless the demo data brings it.
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        connection->Execute(
            CComBSTR(std::string_view(
                "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION) SELECT 9001, "
                "'DEMO.DRAWING', 'Status demo', 'exported' WHERE NOT EXISTS (SELECT 1 FROM "
                "ELEMENT WHERE NAME = 'Status demo')")),
            nullptr, adCmdText);
    }
    // The key of "Status demo" as "vantrel subst" gives it.
    static std::string Key() {
        return clienttest::DemoElementKey("Status demo", clienttest::kDemoPassword);
    }
};

TEST_F(ClientXmlExportTest, AShellLineWritesADataFileAndItsSchema) {
    const ClientRun run = AsDemo({"--key", Key(), "call", "___ShellnoSubst",
                                  "___Map(create L); ___Map(set L #(RECID)=ELEMENT 1); "
                                  "___WriteQelXml(L rows.xml WriteXMLRecord); "
                                  "___WriteXmlSchema(rows_Schema.xml QEL_EXP_DEMO ELEMENT)"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___ShellnoSubst -> 0") << Describe(run);

    const std::string rows = testsupport::ReadFile(m_dir + "/rows.xml");
    EXPECT_EQ(rows.rfind("<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n", 0), 0u) << rows;
    // The head names the version and the product, as the export package's ini does.
    EXPECT_NE(rows.find("<VANTREL vtl_version=\"5.70\" vtl_date=\""), std::string::npos) << rows;
    EXPECT_NE(rows.find("\" vtl_product=\"Quendarix!\">\r\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("<NAME>Status&#x20;demo</NAME>\r\n"), std::string::npos) << rows;
    EXPECT_NE(rows.find("<QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>\r\n"), std::string::npos) << rows;
    for (std::size_t at = rows.find('\n'); at != std::string::npos; at = rows.find('\n', at + 1))
        ASSERT_EQ(rows[at - 1], '\r') << "a line without CR at " << at;
    const std::string end = "</QEL_SYSTEMS>";
    EXPECT_EQ(rows.substr(rows.size() - end.size()), end);

    pugi::xml_document data;
    ASSERT_TRUE(data.load_file((m_dir + "/rows.xml").c_str()));
    const pugi::xml_node data_rows = data.child("QEL_SYSTEMS").child("VANTREL").child("DATA");
    int count = 0;
    for (const pugi::xml_node row : data_rows.children("ROW")) {
        ++count;
        EXPECT_STREQ(row.child_value("NAME"), "Status demo");
    }
    EXPECT_EQ(count, 1);

    pugi::xml_document schema;
    ASSERT_TRUE(schema.load_file((m_dir + "/rows_Schema.xml").c_str()));
    const pugi::xml_node row = schema.child("xsd:schema").child("xsd:element");
    EXPECT_STREQ(row.attribute("sql:relation").value(), "QEL_EXP_DEMO");
    EXPECT_TRUE(row.child("xsd:complexType")
                    .child("xsd:sequence")
                    .find_child_by_attribute("xsd:element", "name", "NAME"));
}

TEST_F(ClientXmlExportTest, TheCurrentRecordSubstitutesAText) {
    const ClientRun run =
        AsDemo({"--key", Key(), "call", "___ErrLog", "#(recordbuffer __CURRENT__ @(NAME))"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "___ErrLog -> 0") << Describe(run);
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find(":ELEMENT) Status demo"), std::string::npos) << log;
}

} // namespace
