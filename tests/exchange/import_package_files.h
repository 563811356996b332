#pragma once
// Test support of the import: the files of an export package as the export writes them (the
// package ini, mapping schemas with the fixed staging columns, data files), written below the
// current directory.

#include "support/temp_dir.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace importtest {

using Columns = std::vector<std::pair<std::string, std::string>>;

inline const Columns kElementColumns = {
    {"QELKEY", "numeric(18,5)"},    {"ENTITY_TYPE", "varchar(80)"},
    {"NAME", "varchar(80)"},        {"IDENT", "varchar(40)"},
    {"STATUSKEY", "varchar(20)"},   {"OWNER", "varchar(30)"},
    {"OWNER_GROUP", "varchar(30)"}, {"RIGHTS", "int"}};
inline const Columns kLinkColumns = {{"QELKEY", "numeric(18,5)"},
                                     {"PARENT_QELKEY", "numeric(18,5)"},
                                     {"CHILD_QELKEY", "numeric(18,5)"},
                                     {"RELATIONSHIP_ID", "varchar(80)"}};
inline const Columns kHistoryColumns = {
    {"QELKEY", "numeric(18,5)"}, {"IDENT", "varchar(40)"}, {"REVISION", "varchar(10)"}};

inline std::string SchemaColumn(const std::string& name, const std::string& type) {
    return "<xsd:element name=\"" + name + "\" sql:field=\"" + name +
           "\" type=\"xsd:string\" sql:datatype=\"" + type + "\"/>\r\n";
}

// A mapping schema of the relation with the columns and the fixed staging columns.
inline std::string MappingSchema(const std::string& relation, const Columns& columns) {
    std::string text = "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n"
                       "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\r\n"
                       "xmlns:sql=\"urn:schemas-microsoft-com:mapping-schema\">\r\n"
                       "<xsd:element name=\"ROW\" sql:relation=\"" +
                       relation +
                       "\" sql:key-fields=\"QELKEY\">\r\n<xsd:complexType>\r\n<xsd:sequence>\r\n";
    for (const auto& [name, type] : columns)
        text += SchemaColumn(name, type);
    for (const char* flag :
         {"QEL_IMP_STATUS", "QEL_IMP_CHANGED", "QEL_MARK_FLAG", "QEL_MASTER_ELEMENT"})
        text += SchemaColumn(flag, "int");
    text += SchemaColumn("QEL_EXP_TABLES", "varchar(255)") +
            SchemaColumn("QEL_CONFLICT_DESC", "varchar(255)");
    return text + "</xsd:sequence>\r\n</xsd:complexType>\r\n</xsd:element>\r\n</xsd:schema>";
}

// A data file of rows, each given as its elements ("<QELKEY>1</QELKEY><NAME>A</NAME>").
inline std::string DataFile(const std::vector<std::string>& rows) {
    std::string text = "<?xml version='1.0' encoding = 'iso-8859-1' ?>\r\n<QEL_SYSTEMS>\r\n"
                       "<VANTREL vtl_version=\"5\">\r\n<DATA>\r\n";
    for (const std::string& row : rows)
        text += "<ROW>" + row + "</ROW>\r\n";
    return text + "</DATA>\r\n</VANTREL>\r\n</QEL_SYSTEMS>\r\n";
}

// One section of a package: its staging table, columns and rows; no table leaves the section
// out of the ini.
struct PackageSection {
    std::string table;
    Columns columns;
    std::vector<std::string> rows;
};

// The package in the folder: VANTREL_Export.ini with the export's facts and the three sections,
// each with its schema and data file. Returns the ini's path.
inline std::string WritePackage(const std::string& folder, const PackageSection& elements,
                                const PackageSection& links = {},
                                const PackageSection& history = {}) {
    std::filesystem::create_directories(folder);
    std::string ini = "[VANTREL_Export]\r\nExport_Date=2026-12-01\r\nExport_User=ALICE\r\n"
                      "Export_Name=Alice Smith\r\nExport_Info=Info $(HOME) #TxNone\r\n";
    const std::pair<const char*, const PackageSection*> sections[] = {
        {"AllElements", &elements}, {"AllXrefs", &links}, {"AllHistory", &history}};
    for (const auto& [name, section] : sections) {
        if (section->table.empty())
            continue;
        const std::string data = section->table + "_Data.xml";
        const std::string schema = section->table + "_Schema.xml";
        testsupport::WriteFile(folder + "/" + schema,
                               MappingSchema(section->table, section->columns));
        testsupport::WriteFile(folder + "/" + data, DataFile(section->rows));
        ini += std::string("[") + name + "]\r\nData=" + data + "\r\nSchema=" + schema +
               "\r\nTableName=" + section->table + "\r\n";
    }
    const std::string path = folder + "/VANTREL_Export.ini";
    testsupport::WriteFile(path, ini);
    return path;
}

// A staged element row, owned by the demo user (the check changes the staged row with the user's
// rights).
inline std::string ElementRow(int key, const std::string& type, const std::string& name,
                              const std::string& ident = "", const std::string& status = "") {
    std::string row = "<QELKEY>" + std::to_string(key) + "</QELKEY><ENTITY_TYPE>" + type +
                      "</ENTITY_TYPE><NAME>" + name + "</NAME>";
    if (!ident.empty())
        row += "<IDENT>" + ident + "</IDENT>";
    if (!status.empty())
        row += "<STATUSKEY>" + status + "</STATUSKEY>";
    return row + "<OWNER>demo</OWNER><RIGHTS>3</RIGHTS><QEL_EXP_TABLES>ELEMENT</QEL_EXP_TABLES>";
}

inline std::string LinkRow(int key, int parent, int child, const std::string& relationship) {
    return "<QELKEY>" + std::to_string(key) + "</QELKEY><PARENT_QELKEY>" + std::to_string(parent) +
           "</PARENT_QELKEY><CHILD_QELKEY>" + std::to_string(child) +
           "</CHILD_QELKEY><RELATIONSHIP_ID>" + relationship + "</RELATIONSHIP_ID>";
}

// A staged history row of a part.
inline std::string HistoryRow(int key, const std::string& ident, const std::string& revision) {
    return "<QELKEY>" + std::to_string(key) + "</QELKEY><IDENT>" + ident + "</IDENT><REVISION>" +
           revision + "</REVISION><QEL_EXP_TABLES>HISTORY_PART</QEL_EXP_TABLES>";
}

} // namespace importtest
