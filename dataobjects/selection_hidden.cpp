// Whether the selection's criteria match records of the view that the session user may not read:
// one count of the matching records outside the read-rights clause.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/selection_criteria.h"
#include "dataobjects/selection_report.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"

namespace {

// Database trace bit of the folder's reads.
constexpr int kTraceReads = 0x4;

bool HasField(IVantrelFolder* folder, const char16_t* name) {
    // Starts at -1 so that a lookup which sets no number counts as a missing field.
    LONG fieldNo = -1;
    folder->GetFieldNo(CComBSTR(name), &fieldNo);
    return fieldNo >= 0;
}

} // namespace

// Counts the records that match the criteria but fail the read-rights clause, and answers
// VARIANT_TRUE if there is at least one. The answer is preset to VARIANT_FALSE, which is also what
// the early returns and failures leave.
HRESULT CVantrelSelection::HasHiddenElements(VARIANT_BOOL* pRetval) {
    if (pRetval == nullptr)
        return E_POINTER;
    *pRetval = VARIANT_FALSE;
    // With the rights check off no record is withheld, so no database call is made.
    if (!IsReadRightsCheckOn())
        return S_OK;
    CVantrelFolder* folder = GetFolderObject();
    CComPtr<IVantrelFolder> folderInterface;
    if (folder == nullptr || FAILED(get_Folder(&folderInterface)) || folderInterface == nullptr)
        return E_FAIL;
    // Without a RIGHTS field there are no rights to test a record against, so nothing counts as
    // hidden.
    if (!HasField(folderInterface, u"RIGHTS"))
        return S_OK;
    CComBSTR viewName;
    CComBSTR keyFieldList;
    const bool viewRead = folder->GetViewNameBstr(viewName);
    const bool keysRead = folder->GetKeyFieldList(keyFieldList);
    if (!viewRead || !keysRead)
        dw_errplog(2054, "Fehler beim Auslesen der Selection-Parameter in "
                         "CSelection::HasHiddenElements");
    if (!folder->CheckConnection())
        return E_FAIL;

    ISession* session = folder->GetUser();
    const std::string folderName = folder->GetNameRef().ToAnsi();
    // Declared outside the try block so that the catch block can log the statement as far as it
    // was built.
    std::string text;
    try {
        CVantrelConnection connection(session, folder->GetConnectionHandle());
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        const std::string rights = platform::com::WideToAnsi(
            BuildReadRightsWhere(session, connection, HasField(folderInterface, u"WORLD_GROUP")));
        // The view needs the alias e because the rights clause names its columns with it, as in
        // e.OWNER. NOT has to apply to the clause as a whole.
        text = "SELECT COUNT(*) FROM " + viewName.ToAnsi() + " e WHERE NOT " + rights;
        std::string criteria;
        {
            // The lock covers only the copy, so the database call does not hold up other users of
            // the definition.
            const CritSecGuard definition(&m_definitionLock);
            criteria = m_criteria.ToAnsi();
        }
        // The parentheses keep an OR inside the criteria. With "A=1 OR B=2" left bare, AND would
        // bind first and readable records with B=2 would be counted too.
        if (!criteria.empty())
            text += " AND (" + criteria + ")";
        // The same refusal as the query's: criteria that would end their condition would here
        // turn the count into another statement.
        if (!CriteriaStayEnclosedOn(folder, criteria)) {
            dw_errplog(2019,
                       "Selection HasHiddenElements: criteria refused, they would end their "
                       "condition: %s",
                       criteria.c_str());
            // The statement is logged complete but not sent: this return comes before the command
            // is opened.
            dw_errplog(2019, "Selection HasHiddenElements: Query=%s", text.c_str());
            return E_FAIL;
        }
        if ((folder->GetTraceFlags() & kTraceReads) != 0)
            DBTrace(text);
        CBulkCommand command;
        HRESULT hr = command.Open(connection.GetSession(), text.c_str());
        // Thrown so that a failed open is reported by the catch block below, together with the
        // statement and the folder name.
        if (FAILED(hr))
            _com_issue_error(hr);
        ULONGLONG hidden = 0;
        std::vector<DBCOLUMNINFO> columns;
        bool read = SUCCEEDED(command.GetColumnInfo(columns)) && !columns.empty();
        if (read) {
            // The type must be set before CreateAccessor, which binds the column with it, so that
            // GetUI8 can read the count. The vector counts from 0 and GetUI8 from 1, so both mean
            // the same column.
            columns[0].wType = DBTYPE_UI8;
            read = SUCCEEDED(command.CreateAccessor(columns)) && command.MoveNext() == S_OK;
        }
        if (read)
            hidden = command.GetUI8(1);
        else
            errplog(2019,
                    "Unhandled Exception in CSelection::HasHiddenElements Folder=%s, not able to "
                    "get out the column count.",
                    folderName.c_str());
        command.Close();
        *pRetval = hidden > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    } catch (...) {
        // The exception in flight is handed over here because std::current_exception has it only
        // while the handler runs.
        dataobjects::ReportSelectionFailure(std::current_exception(), session, folder, 2019,
                                            "CSelection::HasHiddenElements");
        dw_errplog(2019, "Selection HasHiddenElements: Query=%s", text.c_str());
        dw_errplog(2019, "Selection HasHiddenElements: Foldername=%s", folderName.c_str());
        return E_FAIL;
    }
}
