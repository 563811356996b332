#pragma once
// What the import's procedures share about the staging tables: the fixed staging columns, a
// table's columns as the catalogue gives them, the staging table a call names (refused unless
// it follows the staging-table rule, exists and has the columns needed) and the running of one
// statement on the connection, failures thrown as the server's errors. Used on the thread of the
// connection that runs the procedure.

#include "platform/dbserver/server_procedures.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace platform::dbserver {

class ServerConnection;

namespace staging {

struct Column {
    std::string name;
    std::string type;
};

struct StagingTable {
    std::string name; // as the catalogue spells it
    std::vector<Column> columns;
};

// The columns of the table, empty for a table that does not exist.
std::vector<Column> ColumnsOf(ServerConnection& connection, const std::string& table);
// True for the columns the import adds to the exported ones (never compared, never copied).
bool IsStagingColumn(const std::string& name);
const Column* FindColumn(const std::vector<Column>& columns, const char* name);
// The staging table of the call's first value; throws the server's error for a name outside
// the staging rule, a table that does not exist or lacks a needed column.
StagingTable OpenStagingTable(ProcedureCall& call, const char* procedure,
                              std::initializer_list<const char*> needed);
// Runs the statement, its "?n" parameters bound to the texts (null: NULL).
void Run(ServerConnection& connection, const std::string& sql,
         const std::vector<std::optional<std::string>>& texts = {});

} // namespace staging

} // namespace platform::dbserver
