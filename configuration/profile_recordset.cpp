/*
 * Composes the query on the configuration table and stores it as the source text before the base
 * class opens it.
 */
#include "configuration/profile_recordset.h"

#include <string>

CProfileRecordset::CProfileRecordset(BSTR connectionString, BSTR table)
    : CADORecordset<CProfileRecord>(connectionString, table), m_table(table) {}

void CProfileRecordset::Open(const char* condition, _Connection* connection) {
    std::string text = "SELECT NAME, VALUE FROM " + m_table.ToAnsi();
    // The condition is inserted unchanged, so it must be complete SQL.
    if (condition && *condition)
        text += std::string(" WHERE ") + condition;
    text += " ORDER BY VALUE";
    m_source = CComBSTR(std::string_view(text));
    CADORecordset<CProfileRecord>::Open(connection);
}
