#pragma once
// CProfileRecordset: NAME and VALUE of the configuration table's rows that meet a condition,
// ordered by VALUE, read into a CProfileRecord. Errors as CADORecordset's; one object, one thread.

#include "configuration/ado_recordset.h"
#include "configuration/profile_records.h"

class CProfileRecordset : public CADORecordset<CProfileRecord> {
public:
    CProfileRecordset(BSTR connectionString, BSTR table);

    // Makes the source text "SELECT NAME, VALUE FROM <table>[ WHERE <condition>] ORDER BY VALUE"
    // (no WHERE for an empty condition) and opens it on the connection string, or on the open
    // connection when one is given.
    void Open(const char* condition, _Connection* connection = nullptr);

private:
    CComBSTR m_table;
};
