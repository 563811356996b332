// The import's check procedures of the system's schema, comparing staged rows with the
// database before anything is imported:
// - qel_check_import(table, mode): every row of the elements staging table whose
//   QEL_IMP_CHANGED is 1 gets QEL_IMP_STATUS 0 (no ELEMENT row of its QELKEY), 2 (it exists)
//   plus 4 (every staged column that ELEMENT holds is equal, dates by the day), or 1 with
//   QEL_CONFLICT_DESC saying why: the key is another record here, an element of another
//   ENTITY_TYPE, of another identifier (blanks at the end and case aside) or without one on
//   either side (an empty identifier identifies nothing, and a staged table without the column
//   IDENT holds none; where ELEMENT has no IDENT the type decides). Type and identifier are what an
//   edit leaves as they are, so an element changed in another installation and sent back is the
//   same record changed, while a record that only shares its key (two installations that drew one
//   key range) is never taken for it;
// - qel_check_import_xref(table, mode): the link rows get 0, 2 (plus 4), or 1 when the key is a
//   link of other ends or another relationship, when it is new but a link here of another key
//   links its ends by that relationship already (two elements are linked once), or when an end is
//   a staged element that is a conflict (another record here bears its key); with mode 1 only
//   the rows naming an element of the matching elements staging table whose QEL_IMP_CHANGED
//   is 1.
// Both take only staging-table names (staging_table_name.h) of tables that exist; the name
// enters the statements as the catalogue spells it, quoted. Each call is one unit of work: a
// failure undoes it and fails the call with the server's error; success returns 0.
#include "platform/dbserver/personality.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/staging_table_access.h"
#include "platform/dbserver/staging_table_name.h"
#include "platform/dbserver/statement_cache.h"

#include <cctype>
#include <sqlite3.h>
#include <strings.h>

#include <string>
#include <vector>

namespace platform::dbserver {

namespace {

using namespace staging;

// "e.C IS s.C AND ..." over the exported columns that both tables hold (dates by the day);
// "1" when they share none.
std::string EqualColumns(const std::vector<Column>& staged, const std::vector<Column>& target,
                         const std::vector<const char*>& skipped) {
    std::string condition = "1";
    for (const Column& column : staged) {
        if (IsStagingColumn(column.name))
            continue;
        bool skip = false;
        for (const char* name : skipped)
            skip = skip || strcasecmp(name, column.name.c_str()) == 0;
        const Column* other = FindColumn(target, column.name.c_str());
        if (skip || other == nullptr)
            continue;
        const std::string e = "e." + QuotedName(other->name);
        const std::string s = "s." + QuotedName(column.name);
        std::string type = other->type;
        for (char& c : type)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool date =
            type.find("DATE") != std::string::npos || type.find("TIME") != std::string::npos;
        condition += date ? " AND substr(" + e + ", 1, 10) IS substr(" + s + ", 1, 10)"
                          : " AND " + e + " IS " + s;
    }
    return condition;
}

// "1" when ELEMENT holds no IDENT (a configuration without identifiers: the type decides), else
// the comparison of the identifiers of e (ELEMENT) and s (the staged row). An empty identifier
// on either side identifies nothing: the comparison is then never true, so two records without
// one are never taken for one record. A staged table without the column IDENT (a package of
// another configuration's element table, or one edited) has an empty identifier on every row.
std::string SameIdent(const std::vector<Column>& staged, const std::vector<Column>& target) {
    const Column* stagedIdent = FindColumn(staged, "IDENT");
    const Column* ident = FindColumn(target, "IDENT");
    if (ident == nullptr)
        return "1";
    if (stagedIdent == nullptr)
        return "0";
    return "nullif(rtrim(e." + QuotedName(ident->name) + "), '') = nullif(rtrim(s." +
           QuotedName(stagedIdent->name) + "), '') COLLATE NOCASE";
}

// How the element of the key here differs from the staged one, for the conflict's description.
std::string OtherRecordText(const std::vector<Column>& staged, const std::vector<Column>& target) {
    const Column* stagedIdent = FindColumn(staged, "IDENT");
    const Column* ident = FindColumn(target, "IDENT");
    const std::string type = "' of the type ' || e.ENTITY_TYPE";
    if (ident == nullptr)
        return "'QELKEY ' || s.QELKEY || ' is an element' || " + type;
    if (stagedIdent == nullptr)
        return "'QELKEY ' || s.QELKEY || ' is a record here; the package has no identifier column "
               "IDENT in its element table, so the staged record is not taken for it'";
    const std::string e = "e." + QuotedName(ident->name);
    const std::string s = "s." + QuotedName(stagedIdent->name);
    return "CASE WHEN e.ENTITY_TYPE = s.ENTITY_TYPE AND (nullif(rtrim(" + e +
           "), '') IS NULL OR nullif(rtrim(" + s +
           "), '') IS NULL) THEN 'QELKEY ' || s.QELKEY || "
           "' is a record here; an empty identifier identifies nothing, so the staged record is "
           "not taken for it' ELSE 'QELKEY ' || s.QELKEY || ' is another record here: ' || "
           "coalesce(" +
           e + ", '') || " + type + " || ', not ' || coalesce(" + s +
           ", '') || ' of the type ' || s.ENTITY_TYPE END";
}

int CheckImport(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const StagingTable staging = OpenStagingTable(
        call, "qel_check_import",
        {"QELKEY", "ENTITY_TYPE", "QEL_IMP_STATUS", "QEL_IMP_CHANGED", "QEL_CONFLICT_DESC"});
    const std::string t = "main." + QuotedName(staging.name);
    const std::vector<Column> target = ColumnsOf(connection, "ELEMENT");
    const std::string equal = EqualColumns(staging.columns, target, {"QELKEY"});
    const std::string element = "SELECT 1 FROM main.ELEMENT e WHERE e.QELKEY = s.QELKEY";
    const std::string same =
        " AND e.ENTITY_TYPE = s.ENTITY_TYPE AND " + SameIdent(staging.columns, target);
    const std::string changed = " WHERE s.QEL_IMP_CHANGED = 1 AND ";
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 0, QEL_CONFLICT_DESC = NULL" +
                        changed + "NOT EXISTS (" + element + ")");
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr((" +
                        "SELECT " + OtherRecordText(staging.columns, target) +
                        " FROM main.ELEMENT e WHERE e.QELKEY = s.QELKEY), 1, 255)" + changed +
                        "EXISTS (" + element + ") AND NOT EXISTS (" + element + same + ")");
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 2 + CASE WHEN EXISTS (" + element +
                        same + " AND " + equal + ") THEN 4 ELSE 0 END, QEL_CONFLICT_DESC = NULL" +
                        changed + "EXISTS (" + element + same + ")");
    return 0;
}

int CheckImportXref(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const StagingTable staging =
        OpenStagingTable(call, "qel_check_import_xref",
                         {"QELKEY", "PARENT_QELKEY", "CHILD_QELKEY", "RELATIONSHIP_ID",
                          "QEL_IMP_STATUS", "QEL_CONFLICT_DESC"});
    const bool recordMode = call.values.size() > 1 && call.values[1].AsInt64() == 1;
    const std::string t = "main." + QuotedName(staging.name);
    std::string scope = " WHERE ";
    const std::string elements = ElementsStagingTableOf(staging.name);
    const std::optional<std::string> table = connection.schema_names().Object(elements);
    if (recordMode) {
        if (!table)
            throw connection.personality().FromSqlite(SQLITE_ERROR, "no such table: " + elements);
        // Each end looked up in the flagged keys, so the indexes of the ends and of the flag
        // reach the element's own links without reading every staged link.
        const std::string flagged = " IN (SELECT m.QELKEY FROM main." + QuotedName(*table) +
                                    " m WHERE m.QEL_IMP_CHANGED = 1)";
        scope += "(s.PARENT_QELKEY" + flagged + " OR s.CHILD_QELKEY" + flagged + ") AND ";
    }
    const std::string equal =
        EqualColumns(staging.columns, ColumnsOf(connection, "XREF_ELEMENT"),
                     {"QELKEY", "PARENT_QELKEY", "CHILD_QELKEY", "RELATIONSHIP_ID"});
    const std::string link = "SELECT 1 FROM main.XREF_ELEMENT e WHERE e.QELKEY = s.QELKEY";
    const std::string same = " AND e.PARENT_QELKEY = s.PARENT_QELKEY AND e.CHILD_QELKEY = "
                             "s.CHILD_QELKEY AND e.RELATIONSHIP_ID = s.RELATIONSHIP_ID";
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 0, QEL_CONFLICT_DESC = NULL" +
                        scope + "NOT EXISTS (" + link + ")");
    // Two elements are linked once by a relationship: a new link whose ends and relationship a
    // link here of another key has would be a second one.
    const std::string linkedHere =
        "main.XREF_ELEMENT e WHERE e.PARENT_QELKEY = s.PARENT_QELKEY AND "
        "e.CHILD_QELKEY = s.CHILD_QELKEY AND e.RELATIONSHIP_ID = "
        "s.RELATIONSHIP_ID AND e.QELKEY <> s.QELKEY";
    Run(connection, "UPDATE " + t +
                        " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr('QELKEY ' || "
                        "s.QELKEY || ' links two elements that the link ' || (SELECT "
                        "min(e.QELKEY) FROM " +
                        linkedHere + ") || ' links here with the same relationship', 1, 255)" +
                        scope + "NOT EXISTS (" + link + ") AND EXISTS (SELECT 1 FROM " +
                        linkedHere + ")");
    Run(connection, "UPDATE " + t +
                        " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr('QELKEY ' || "
                        "s.QELKEY || ' is a link of other elements or another relationship', 1, "
                        "255)" +
                        scope + "EXISTS (" + link + ") AND NOT EXISTS (" + link + same + ")");
    Run(connection, "UPDATE " + t + " AS s SET QEL_IMP_STATUS = 2 + CASE WHEN EXISTS (" + link +
                        same + " AND " + equal + ") THEN 4 ELSE 0 END, QEL_CONFLICT_DESC = NULL" +
                        scope + "EXISTS (" + link + same + ")");
    // A link to a staged element that another record here bears the key of would link that
    // record: it is a conflict too.
    if (table && FindColumn(ColumnsOf(connection, *table), "QEL_IMP_STATUS") != nullptr) {
        const std::string conflicts = " IN (SELECT c.QELKEY FROM main." + QuotedName(*table) +
                                      " c WHERE (c.QEL_IMP_STATUS & 1) = 1)";
        Run(connection, "UPDATE " + t +
                            " AS s SET QEL_IMP_STATUS = 1, QEL_CONFLICT_DESC = substr('QELKEY ' || "
                            "s.QELKEY || ' links an element whose key is another record here', "
                            "1, 255)" +
                            scope + "(s.PARENT_QELKEY" + conflicts + " OR s.CHILD_QELKEY" +
                            conflicts + ")");
    }
    return 0;
}

const ProcedureRegistration kCheckImport("qel_check_import", CheckImport);
const ProcedureRegistration kCheckImportXref("qel_check_import_xref", CheckImportXref);

} // namespace

} // namespace platform::dbserver
