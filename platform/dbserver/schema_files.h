#pragma once
// The SQL files of the system's own schema (platform/dbserver/schema/*.sql), built into the
// library: a generated source registers each file's text when the library loads. The registry
// is guarded by its own mutex.

#include <string>
#include <vector>

namespace platform::dbserver {

struct SchemaFile {
    std::string name; // the file name, such as "000_server.sql"
    std::string sql;
};

// Registers one file's text, with the fit checks of its columns (column_fit.h) added.
void RegisterSchemaFile(const char* name, const char* sql);
// Every registered file, ordered by name: the order in which a new database applies them.
std::vector<SchemaFile> SchemaFiles();

struct SchemaFileRegistration {
    SchemaFileRegistration(const char* name, const char* sql) { RegisterSchemaFile(name, sql); }
};

} // namespace platform::dbserver
