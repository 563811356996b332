#pragma once
// CConfigRecordset: the rows of the configuration table for a set of profile layers, in key
// order, read into a CConfigRecord. Errors as CADORecordset's; one object, one thread.

#include "configuration/ado_recordset.h"
#include "configuration/config_record.h"

class CProfileLayers;

class CConfigRecordset : public CADORecordset<CConfigRecord> {
public:
    CConfigRecordset(BSTR connectionString, BSTR table);

    // Makes the source text "SELECT * FROM <table>" restricted to the layers' profiles (and the
    // meta profiles 0 and 1 when asked; no restriction without layers), "ORDER BY QELKEY ASC",
    // and opens it.
    void BuildSelect(const CProfileLayers& layers, bool withMetaProfiles);

private:
    CComBSTR m_table;
};
