#include "platform/dbserver/oracle_catalogue.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/oracle_names.h"
#include "platform/dbserver/server_catalogue.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/sql_functions.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/sql_tokenizer.h"
#include "platform/dbserver/sysprocesses_table.h"

#include <sqlite3.h>

namespace platform::dbserver {

namespace {

// The stored query of a view's creation text: what follows "CREATE [OR REPLACE] [FORCE] VIEW
// name [(columns)] AS"; the whole text when it has no such head.
std::string ViewQuery(const std::string& text) {
    try {
        const std::vector<Token> tokens = Tokenize(text);
        int depth = 0;
        bool view = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.Is("("))
                ++depth;
            else if (token.Is(")"))
                --depth;
            else if (depth == 0 && token.Is("VIEW"))
                view = true;
            else if (depth == 0 && view && token.Is("AS")) {
                size_t k = i + 1;
                while (k < tokens.size() &&
                       (tokens[k].kind == TokenKind::Space || tokens[k].kind == TokenKind::Comment))
                    ++k;
                if (k == tokens.size())
                    return std::string();
                return text.substr(static_cast<size_t>(tokens[k].text.data() - text.data()));
            }
        }
    } catch (const ServerError&) {
        // an unclosed quote: the text as it is
    }
    return text;
}

void ViewQueryFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    ResultText(context, ViewQuery(ArgumentText(argv[0])));
}

// vtl_ora_name(stored): a stored name as Oracle tells it (oracle_names.h).
void NameFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    ResultText(context, OracleNameOfStored(ArgumentText(argv[0])));
}

constexpr SqlFunction kFunctions[] = {
    {"vtl_view_query", 1, true, ViewQueryFunction},
    {"vtl_ora_name", 1, true, NameFunction},
};

// The objects of the schema without the server's own tables: (name, id, type letter).
std::string UserObjects() {
    return std::string("SELECT name, id, xtype FROM (") + CatalogueObjectsSelect() +
           ") WHERE xtype <> 'S'";
}

// Oracle's names of the declared column types.
constexpr const char* kDataType =
    "CASE WHEN upper(p.type) LIKE '%CHAR%' OR upper(p.type) LIKE '%TEXT%' THEN 'VARCHAR2' "
    "WHEN upper(p.type) LIKE '%DATE%' OR upper(p.type) LIKE '%TIME%' THEN 'DATE' "
    "WHEN upper(p.type) LIKE '%FLOAT%' OR upper(p.type) LIKE '%REAL%' "
    "OR upper(p.type) LIKE '%DOUBLE%' THEN 'FLOAT' "
    "WHEN upper(p.type) LIKE '%BLOB%' OR upper(p.type) LIKE '%BINARY%' THEN 'BLOB' "
    "ELSE 'NUMBER' END";

// The creation text of each view: the one kept when it was made through the server, else
// SQLite's own.
constexpr const char* kViewTexts =
    "SELECT o.name AS name, coalesce((SELECT group_concat(ctext, '') FROM (SELECT ctext FROM "
    "main.server_view_texts t WHERE t.view_name = o.name ORDER BY colid)), o.sql) AS text "
    "FROM main.sqlite_master o WHERE o.type = 'view'";

// The server's types of the dictionary's columns.
constexpr CatalogueColumn kColumns[] = {
    {"DUAL", "DUMMY", "VARCHAR2(1)"},
    {"USER_OBJECTS", "OBJECT_NAME", "VARCHAR2(128)"},
    {"USER_OBJECTS", "OBJECT_ID", "NUMBER"},
    {"USER_OBJECTS", "OBJECT_TYPE", "VARCHAR2(23)"},
    {"USER_OBJECTS", "STATUS", "VARCHAR2(7)"},
    {"ALL_OBJECTS", "OWNER", "VARCHAR2(128)"},
    {"ALL_OBJECTS", "OBJECT_NAME", "VARCHAR2(128)"},
    {"ALL_OBJECTS", "OBJECT_ID", "NUMBER"},
    {"ALL_OBJECTS", "OBJECT_TYPE", "VARCHAR2(23)"},
    {"ALL_OBJECTS", "STATUS", "VARCHAR2(7)"},
    {"ALL_TAB_COLUMNS", "OWNER", "VARCHAR2(128)"},
    {"ALL_TAB_COLUMNS", "TABLE_NAME", "VARCHAR2(128)"},
    {"ALL_TAB_COLUMNS", "COLUMN_NAME", "VARCHAR2(128)"},
    {"ALL_TAB_COLUMNS", "DATA_TYPE", "VARCHAR2(128)"},
    {"ALL_TAB_COLUMNS", "NULLABLE", "VARCHAR2(1)"},
    {"ALL_TAB_COLUMNS", "COLUMN_ID", "NUMBER"},
    {"ALL_VIEWS", "OWNER", "VARCHAR2(128)"},
    {"ALL_VIEWS", "VIEW_NAME", "VARCHAR2(128)"},
    {"ALL_VIEWS", "TEXT_LENGTH", "NUMBER"},
    {"ALL_VIEWS", "TEXT", "LONG"},
    {"ALL_CONSTRAINTS", "OWNER", "VARCHAR2(128)"},
    {"ALL_CONSTRAINTS", "CONSTRAINT_NAME", "VARCHAR2(128)"},
    {"ALL_CONSTRAINTS", "CONSTRAINT_TYPE", "VARCHAR2(1)"},
    {"ALL_CONSTRAINTS", "TABLE_NAME", "VARCHAR2(128)"},
    {"ALL_CONSTRAINTS", "STATUS", "VARCHAR2(8)"},
    {"ALL_CONS_COLUMNS", "OWNER", "VARCHAR2(128)"},
    {"ALL_CONS_COLUMNS", "CONSTRAINT_NAME", "VARCHAR2(128)"},
    {"ALL_CONS_COLUMNS", "TABLE_NAME", "VARCHAR2(128)"},
    {"ALL_CONS_COLUMNS", "COLUMN_NAME", "VARCHAR2(4000)"},
    {"ALL_CONS_COLUMNS", "POSITION", "NUMBER"},
    {"v$session", "SID", "NUMBER"},
    {"v$session", "SERIAL#", "NUMBER"},
    {"v$session", "USERNAME", "VARCHAR2(128)"},
    {"v$session", "PROGRAM", "VARCHAR2(84)"},
    {"v$session", "TERMINAL", "VARCHAR2(30)"},
    {"v$session", "MACHINE", "VARCHAR2(64)"},
    {"v$session", "PROCESS", "VARCHAR2(24)"},
    {"v$session", "LOGON_TIME", "DATE"},
    {"v$session", "STATUS", "VARCHAR2(8)"},
    {"sysprocesses", "spid", "NUMBER"},
    {"sysprocesses", "login_time", "DATE"},
    {"sysprocesses", "hostname", "VARCHAR2(128)"},
    {"sysprocesses", "program_name", "VARCHAR2(128)"},
    {"sysprocesses", "hostprocess", "VARCHAR2(10)"},
    {"sysprocesses", "loginame", "VARCHAR2(128)"},
};

} // namespace

std::span<const CatalogueColumn> OracleCatalogueColumns() {
    return kColumns;
}

void AttachOracleCatalogue(ServerConnection& connection) {
    RegisterFunctions(connection, kFunctions);
    AttachSysprocesses(connection);
    const std::string owner = StringLiteral(UpperCase1252(connection.login()));
    const std::string views[] = {
        "CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY",
        "CREATE TEMP VIEW USER_OBJECTS AS SELECT vtl_ora_name(o.name) AS OBJECT_NAME, o.id AS "
        "OBJECT_ID, CASE o.xtype WHEN 'U' THEN 'TABLE' WHEN 'V' THEN 'VIEW' ELSE CASE WHEN "
        "EXISTS (SELECT 1 FROM main.server_procedure_parameters a WHERE a.procedure_name = "
        "o.name AND a.direction = 4) THEN 'FUNCTION' ELSE 'PROCEDURE' END END AS OBJECT_TYPE, "
        "'VALID' AS STATUS FROM (" +
            UserObjects() + ") o",
        "CREATE TEMP VIEW ALL_OBJECTS AS SELECT " + owner + " AS OWNER, * FROM USER_OBJECTS",
        "CREATE TEMP VIEW ALL_TAB_COLUMNS AS SELECT " + owner +
            " AS OWNER, vtl_ora_name(m.name) AS TABLE_NAME, vtl_ora_name(p.name) AS COLUMN_NAME, " +
            kDataType +
            " AS DATA_TYPE, CASE WHEN p.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, "
            "p.cid + 1 AS COLUMN_ID FROM (" +
            UserObjects() + ") m, pragma_table_info(m.name, 'main') p",
        "CREATE TEMP VIEW ALL_VIEWS AS SELECT " + owner +
            " AS OWNER, vtl_ora_name(v.name) AS VIEW_NAME, length(vtl_view_query(v.text)) AS "
            "TEXT_LENGTH, vtl_view_query(v.text) AS TEXT FROM (" +
            kViewTexts + ") v",
        "CREATE TEMP VIEW ALL_CONSTRAINTS AS "
        "SELECT " +
            owner +
            " AS OWNER, 'PK_' || vtl_ora_name(m.name) AS CONSTRAINT_NAME, 'P' AS "
            "CONSTRAINT_TYPE, vtl_ora_name(m.name) AS TABLE_NAME, 'ENABLED' AS STATUS FROM (" +
            UserObjects() +
            ") m WHERE m.xtype = 'U' AND EXISTS (SELECT 1 FROM "
            "pragma_table_info(m.name, 'main') p WHERE p.pk > 0) "
            "UNION ALL SELECT " +
            owner +
            ", 'FK_' || vtl_ora_name(m.name) || '_' || f.id, 'R', "
            "vtl_ora_name(m.name), 'ENABLED' FROM (" +
            UserObjects() + ") m, pragma_foreign_key_list(m.name, 'main') f WHERE f.seq = 0",
        "CREATE TEMP VIEW ALL_CONS_COLUMNS AS "
        "SELECT " +
            owner +
            " AS OWNER, 'PK_' || vtl_ora_name(m.name) AS CONSTRAINT_NAME, "
            "vtl_ora_name(m.name) AS TABLE_NAME, vtl_ora_name(p.name) AS COLUMN_NAME, p.pk AS "
            "POSITION FROM (" +
            UserObjects() +
            ") m, pragma_table_info(m.name, 'main') p WHERE m.xtype = 'U' AND "
            "p.pk > 0 "
            "UNION ALL SELECT " +
            owner +
            ", 'FK_' || vtl_ora_name(m.name) || '_' || f.id, "
            "vtl_ora_name(m.name), vtl_ora_name(f.\"from\"), f.seq + 1 FROM (" +
            UserObjects() + ") m, pragma_foreign_key_list(m.name, 'main') f",
        "CREATE TEMP VIEW \"v$session\" AS SELECT spid AS SID, 1 AS \"SERIAL#\", upper(loginame) "
        "AS USERNAME, program_name AS PROGRAM, hostname AS TERMINAL, hostname AS MACHINE, "
        "hostprocess AS PROCESS, login_time AS LOGON_TIME, 'ACTIVE' AS STATUS FROM sysprocesses",
    };
    for (const std::string& view : views)
        connection.ExecuteInternal(view.c_str());
}

} // namespace platform::dbserver
