// The copy of one element import in one transaction.
#include "exchange/import_copy.h"

#include "base/error_log.h"
#include "database/connection_factory.h"
#include "database/vantrel_connection.h"
#include "exchange/import_progress.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"

namespace exchange {

namespace {

constexpr int kLogCode = 2071;

bool Run(CVantrelConnection& connection, const std::string& statement) {
    return connection.ExecuteSQLCommand(CComBSTR(std::string_view(statement))) == S_OK;
}

// The steps of the copy, in their order; false at the first that fails.
bool Copy(CVantrelConnection& connection, const ImportCopy& copy) {
    if (!Run(connection, "qel_import_element('" + copy.elements + "',3)"))
        return false;
    if (!copy.links.empty() && !copy.keys.empty()) {
        const std::string ends = "(SELECT QELKEY FROM ELEMENT)";
        // Each key stands in two lists of the statement.
        for (const std::string& keys : ListsOf(copy.keys, kMaxListItems / 2))
            if (!Run(connection, "UPDATE " + copy.links +
                                     " SET QEL_MARK_FLAG = 1 WHERE (PARENT_QELKEY IN (" + keys +
                                     ") OR CHILD_QELKEY IN (" + keys + ")) AND PARENT_QELKEY IN " +
                                     ends + " AND CHILD_QELKEY IN " + ends))
                return false;
        if (!Run(connection, "qel_import_xref('" + copy.links + "',3)"))
            return false;
    }
    if (!copy.history.empty() && !Run(connection, "qel_import_history('" + copy.history + "',3)"))
        return false;
    // A row the copy left out as a conflict was not copied.
    const std::string conflict =
        connection.GetBitAndExpression("QEL_IMP_STATUS", "1", "= 1 AND QEL_IMP_STATUS > 0");
    return Run(connection, "UPDATE " + copy.elements + " SET " + StepsSet(connection, kStepCopied) +
                               " WHERE QEL_MARK_FLAG = 1 AND (QEL_IMP_STATUS IS NULL OR NOT (" +
                               conflict + "))");
}

} // namespace

int CopyImportedRows(ISession& session, const ImportCopy& copy) {
    try {
        CVantrelConnection connection(&session, database::kDefaultConnectionName);
        if (!connection.IsConnected() && !connection.Reconnect())
            return -1;
        _ConnectionPtr& ado = connection.GetADOConnection();
        ado->BeginTrans();
        if (Copy(connection, copy)) {
            ado->CommitTrans();
            return 0;
        }
        errplog(kLogCode, "The import of the elements of %s is undone: a step of its copy failed",
                copy.elements.c_str());
        ado->RollbackTrans();
    } catch (const _com_error& error) {
        // A transaction left open by a failed commit or rollback ends, uncommitted, with the
        // connection.
        session.ReportComError(error, kLogCode);
    } catch (...) {
        errplog(kLogCode, "The import of the elements of %s is undone: an unexpected failure",
                copy.elements.c_str());
    }
    return -1;
}

} // namespace exchange
