#pragma once
// "___WriteXmlSchema" (argument "file relation folder..."): writes the mapping schema of an
// export data file for the columns of the named folders (exchange/xml_mapping_schema.h). Used on
// the session's calling thread.

#include "functions/framework/public_func_vtl.h"

class CWriteXmlSchema_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;

    // The argument is substituted, then read as the schema file, the relation and the folder
    // names (upper-cased, each read once; a name the session cannot open is passed over). Each
    // field of a folder that maps to a base-table column outside the fields never exported
    // becomes a column; the folders' key columns are the schema's keys. 0 written; -1 without a
    // working-data context; 3 for an empty argument or substitution, or without file or
    // relation; 2 without a folder name; 4 when the file cannot be created or written (logged).
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
