/*
 * Gives a connection the catalogue that MS SQL Server clients query: the functions for session and
 * object information, and the system tables as temporary views over SQLite's own schema. The
 * functions find their connection through the SQLite context and ask its catalogue for objects, so
 * their answers follow the connection that runs the statement. AttachMSSqlCatalogue installs all
 * of it, while the list of column types is handed out separately, because a view's expressions
 * carry no server type.
 */
#include "platform/dbserver/mssql_catalogue.h"

#include "platform/dbserver/personality.h"
#include "platform/dbserver/server_catalogue.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/sysprocesses_table.h"

#include <cctype>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

// Takes the number from the connection behind the context at each call, so nothing is stored in
// the function itself.
void SpidFunction(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_int(context, ConnectionOf(context).spid());
}

// HOST_NAME(): the workstation the connection named, else the client's computer name.
void HostNameFunction(sqlite3_context* context, int, sqlite3_value**) {
    ResultText(context, ConnectionOf(context).host_name());
}

// The letter that OBJECT_ID's type argument is compared with. UserTable leaves the switch for the
// shared return at the end, so a type added without its own case would be reported as U too.
char LetterOf(ObjectType type) {
    switch (type) {
    case ObjectType::View:
        return 'V';
    case ObjectType::SystemTable:
        return 'S';
    case ObjectType::Procedure:
        return 'P';
    case ObjectType::UserTable:
        break;
    }
    return 'U';
}

// OBJECT_ID(name [, type]): the id of an object of the connected database, or NULL.
void ObjectIdFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const std::string name =
        connection.personality().LocalObjectName(ArgumentText(argv[0]), connection.catalog());
    // SQLite calls this function from C code, which a C++ exception must not cross, so a
    // ServerError is turned into a failure of the SQL function here.
    try {
        // An empty name is not looked up; it leaves no object, and the answer is NULL.
        const auto object = name.empty() ? std::nullopt : connection.catalogue().FindObject(name);
        const std::string type = argc > 1 ? ArgumentText(argv[1]) : std::string();
        // Only the first letter of the type counts, in either case: for a view, 'V', 'v' and
        // 'view' all give the id, while 'U' gives NULL. An empty type filters nothing, just like a
        // missing one.
        if (!object || (!type.empty() &&
                        toupper(static_cast<unsigned char>(type[0])) != LetterOf(object->type)))
            sqlite3_result_null(context);
        else
            sqlite3_result_int64(context, object->id);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// OBJECTPROPERTY(id, property): 1 or 0 for the properties IsUserTable, IsSystemTable, IsTable,
// IsView and IsProcedure; NULL for an unknown object or property.
void ObjectPropertyFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    ServerConnection& connection = ConnectionOf(context);
    // Tested before the id is read, because sqlite3_value_int64 turns NULL into 0, which would
    // then be looked up as an id.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        const auto object = connection.catalogue().FindObjectById(sqlite3_value_int64(argv[0]));
        const std::string property = ArgumentText(argv[1]);
        if (!object)
            return sqlite3_result_null(context);
        const ObjectType type = object->type;
        // Set by each branch that knows the property; an unknown property returns before it is
        // read. For a view, IsView gives 1, IsTable gives 0, and a name not listed gives NULL.
        int answer;
        if (strcasecmp(property.c_str(), "IsUserTable") == 0)
            answer = type == ObjectType::UserTable;
        else if (strcasecmp(property.c_str(), "IsSystemTable") == 0)
            answer = type == ObjectType::SystemTable;
        else if (strcasecmp(property.c_str(), "IsTable") == 0)
            answer = type == ObjectType::UserTable || type == ObjectType::SystemTable;
        else if (strcasecmp(property.c_str(), "IsView") == 0)
            answer = type == ObjectType::View;
        else if (strcasecmp(property.c_str(), "IsProcedure") == 0)
            answer = type == ObjectType::Procedure;
        else
            return sqlite3_result_null(context);
        sqlite3_result_int(context, answer);
    } catch (const ServerError& error) {
        FailFunction(context, error);
    }
}

// SQLite tells functions of one name apart by their argument count, so object_id is entered once
// for each of its two forms.
constexpr SqlFunction kFunctions[] = {
    {"spid", 0, true, SpidFunction},
    {"host_name", 0, true, HostNameFunction},
    {"object_id", 1, true, ObjectIdFunction},
    {"object_id", 2, true, ObjectIdFunction},
    {"objectproperty", 2, true, ObjectPropertyFunction},
};

// syscomments: the creation text of each view in pieces numbered by colid: the text kept when
// the view was made through the server, else (a view of the schema files) SQLite's own text.
constexpr const char* kSyscomments =
    "CREATE TEMP VIEW syscomments AS "
    "SELECT o.rowid AS id, 0 AS number, t.colid AS colid, t.ctext AS ctext, t.ctext AS text "
    "FROM main.sqlite_master o JOIN main.server_view_texts t ON t.view_name = o.name "
    "WHERE o.type = 'view' "
    "UNION ALL SELECT id, 0, colid, ctext, ctext FROM ("
    "WITH RECURSIVE pieces(id, colid, ctext, rest) AS ("
    "SELECT o.rowid, 1, substr(o.sql, 1, 4000), substr(o.sql, 4001) FROM main.sqlite_master o "
    "WHERE o.type = 'view' AND NOT EXISTS (SELECT 1 FROM main.server_view_texts t "
    "WHERE t.view_name = o.name) "
    "UNION ALL SELECT id, colid + 1, substr(rest, 1, 4000), substr(rest, 4001) FROM pieces "
    "WHERE rest <> '') "
    "SELECT id, colid, ctext FROM pieces)";

// The server's types of the catalogue's columns.
constexpr CatalogueColumn kColumns[] = {
    {"sysobjects", "name", "nvarchar(128)"},
    {"sysobjects", "id", "int"},
    {"sysobjects", "xtype", "char(2)"},
    {"sysobjects", "type", "char(2)"},
    {"sysobjects", "uid", "smallint"},
    {"syscomments", "id", "int"},
    {"syscomments", "number", "smallint"},
    {"syscomments", "colid", "smallint"},
    {"syscomments", "ctext", "varbinary(8000)"},
    {"syscomments", "text", "nvarchar(4000)"},
    {"sysprocesses", "spid", "smallint"},
    {"sysprocesses", "login_time", "datetime"},
    {"sysprocesses", "hostname", "nchar(128)"},
    {"sysprocesses", "program_name", "nchar(128)"},
    {"sysprocesses", "hostprocess", "nchar(10)"},
    {"sysprocesses", "loginame", "nchar(128)"},
};

} // namespace

// The span points to a constant array that lives as long as the process, so a caller may keep it.
std::span<const CatalogueColumn> MSSqlCatalogueColumns() {
    return kColumns;
}

// Call this once per connection: the views are created without IF NOT EXISTS, and SQLite refuses a
// second one of the same name. As TEMP views they belong to this connection alone and leave the
// database file's schema unchanged.
void AttachMSSqlCatalogue(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
    // The type column repeats xtype, and uid is 1 for every object.
    connection.ExecuteInternal(
        (std::string("CREATE TEMP VIEW sysobjects AS SELECT name, id, xtype, xtype AS type, "
                     "1 AS uid FROM (") +
         CatalogueObjectsSelect() + ")")
            .c_str());
    // A view's text of 9000 characters without a kept copy comes out as colid 1, 2 and 3 with
    // 4000, 4000 and 1000 characters. The recursion ends when the rest is empty, so exactly 4000
    // characters give a single row.
    connection.ExecuteInternal(kSyscomments);
    AttachSysprocesses(connection);
}

} // namespace platform::dbserver
