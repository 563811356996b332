#pragma once
// The mapping schema of an export data file: an annotated XML schema in the form of the SQL
// Server XML bulk load ("urn:schemas-microsoft-com:mapping-schema") that describes the ROW
// elements of the data file as rows of one table with a typed column per exported column plus
// the fixed staging columns. Lines end in CR LF; names are written through the export's escapes.
// No state; any thread.

#include "platform/com/win_types.h"

#include <map>
#include <set>
#include <string>

// What the schema keeps of one column: the ADO type code and decimals of the last folder that
// has it, and the greatest length any of them gives.
struct XmlSchemaColumn {
    LONG type = 0;
    LONG decimals = 0;
    LONG length = 0;
};
// By column name, in text order (case counts).
using XmlSchemaColumns = std::map<std::string, XmlSchemaColumn>;

// Writes the schema file (created or truncated): the relation and its key columns (QELKEY when
// there are none, joined by blanks), one element per column, then the staging columns, whose
// QEL_ORIG_FILE_TYPE and QEL_ORIG_FILE_NAME take the lengths of FILE_TYPE (else 16) and
// FILE_NAME (else 30). True when every byte reached the file; false, and a line in the error log
// (1011) naming the file and the system's error, when it cannot be created or written.
bool WriteXmlMappingSchema(const std::string& fileName, const std::string& relation,
                           const XmlSchemaColumns& columns, const std::set<std::string>& keys);
