// The packages that hold the import's staging tables.
#include "exchange/staging_table_claims.h"

#include "database/connection_base.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/script_literal.h"
#include "platform/com/com_error.h"
#include "platform/dbserver/staging_table_name.h"

namespace exchange {

namespace {

// The statement's literal of a text.
std::string Literal(const std::string& text) {
    return "'" + database::QuoteLiteral(text) + "'";
}

// Whether the table exists; a catalogue that cannot be read raises (its reason reported), as a
// table taken for missing would be claimed, and loaded into, for another package.
bool Exists(CVantrelConnection& connection, const std::string& table) {
    const int exists = connection.ObjectExists(table, CConnectionBase::kObjectTable);
    if (exists < 0)
        throw _com_error(E_FAIL);
    return exists == 1;
}

void Run(CVantrelConnection& connection, const std::string& statement) {
    connection.GetADOConnection()->Execute(CComBSTR(std::string_view(statement)), nullptr,
                                           adCmdText | adExecuteNoRecords);
}

} // namespace

std::optional<TakenStagingTable> FirstTakenStagingTable(CVantrelConnection& connection,
                                                        const std::vector<std::string>& tables,
                                                        const std::string& package) {
    for (const std::string& table : tables) {
        if (!Exists(connection, table))
            continue;
        TakenStagingTable taken{table, "", ""};
        const auto rows = database::RowTexts(
            connection.GetADOConnection(),
            "SELECT PACKAGE_ID, PACKAGE_FILE FROM QEL_IMP_PACKAGE WHERE STAGING_TABLE = " +
                Literal(table));
        if (!rows.empty()) {
            taken.package = rows[0].at(0);
            taken.file = rows[0].at(1);
        }
        if (taken.package.empty() || taken.package != package)
            return taken;
    }
    return std::nullopt;
}

void ClaimStagingTables(CVantrelConnection& connection, const std::vector<std::string>& tables,
                        const std::string& package, const std::string& file) {
    for (const std::string& table : tables) {
        if (Exists(connection, table))
            continue;
        Run(connection, "DELETE FROM QEL_IMP_PACKAGE WHERE STAGING_TABLE = " + Literal(table));
        Run(connection, "INSERT INTO QEL_IMP_PACKAGE (STAGING_TABLE, PACKAGE_ID, PACKAGE_FILE) "
                        "VALUES (" +
                            Literal(table) + ", " + Literal(package) + ", " + Literal(file) + ")");
    }
}

std::string FinishingLine(CVantrelConnection& connection, const TakenStagingTable& taken,
                          const std::string& map) {
    const bool recorded =
        taken.package.empty() ||
        database::RowTexts(connection.GetADOConnection(),
                           "SELECT QELKEY FROM ELEMENT WHERE ENTITY_TYPE = 'QEL.FOLDER.IMPORT' "
                           "AND DESCRIPTION = " +
                               Literal(taken.package))
                .size() > 0;
    const std::string elements = platform::dbserver::ElementsStagingTableOf(taken.table);
    const std::string elementImport =
        " \"QEL_MASTER_ELEMENT = 1\" ___ImportElement -struct -silent)";
    if (recorded)
        return "___ForAllRela(db=" + elements + elementImport;
    // The map and the file enter the line as data: their marks run nothing when the line is run,
    // and a quote in the file's name stays in the one word that names the package. A name that
    // holds both kinds of quote is no word of the line: the import then asks for the package.
    const std::string mapWord = subst_escape_markers(map);
    const std::optional<std::string> file = subst_quoted_word(taken.file);
    return "___ImportDlg(" + mapWord + " -silent" + (file ? " " + *file : "") +
           "); ___ForAllRela(db=#(Map get " + mapWord + " ALLELEMENTS_Table)" + elementImport;
}

} // namespace exchange
