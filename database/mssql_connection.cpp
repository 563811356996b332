// The MS SQL dialect's operations that run statements: the catalogue, the change journal DML_LOG,
// the key procedure, the server's session number and connection count, view texts and key
// columns.
#include "database/mssql_connection.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "database/caught_report.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/current_error.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"

using database::CloseIfOpen;
using database::Converted;
using database::FirstColumn;
using database::IsEmpty;
using database::QuoteLiteral;
using database::RunText;
using database::TraceMask;

namespace {

constexpr int kTraceStatements = 0x1;
constexpr int kTraceViews = 0x10;

// The age is measured by the server's clock on both sides of the insert and the purge. DATEDIFF
// counts the minute boundaries crossed, so a row goes once more than 30 lie between; a row with a
// null CREATE_DATE stays.
constexpr const char* kJournalPurge =
    "DELETE from DML_LOG where DATEDIFF(mi,CREATE_DATE,GETDATE()) > 30";

// The catalogue property that tells an object of the kind; null for any other kind.
const char* ObjectProperty(int kind) {
    switch (kind) {
    case CConnectionBase::kObjectTable:
        return "IsUserTable";
    case CConnectionBase::kObjectView:
        return "IsView";
    case CConnectionBase::kObjectProcedure:
        return "isProcedure";
    }
    return nullptr;
}

} // namespace

int CMSSqlConnection::ObjectExists(ISession* session, _Connection* connection,
                                   const std::string& name, int kind) {
    // The name stays one bracketed name inside one literal whatever it holds. No object is of a
    // kind without a property.
    const char* property = ObjectProperty(kind);
    if (property == nullptr)
        return 0;
    // The bracket is doubled for the name first, then the quote for the literal around it: a]b'c
    // arrives as N'[a]]b''c]'. As one pair of brackets encloses the whole name, a dotted text such
    // as x.y is looked up as a single name, not as owner and object.
    return QueryFindsRow(session, connection,
                         "select id from sysobjects where id = object_id(N'[" +
                             QuoteLiteral(database::Doubled(name, ']')) +
                             "]') and OBJECTPROPERTY(id, N'" + property + "') = 1");
}

// ReadLastJournalID stores MAX(ID) before it runs the purge, so the highest ID is taken while its
// row still exists. When the purge fails the result is E_FAIL, yet the new last ID is already in
// place.
HRESULT CMSSqlConnection::DBDataSyncGetLastID(ISession* session, _Connection* connection) {
    return ReadLastJournalID(session, connection, kJournalPurge);
}

// Appends the definition to text, and only after the last row has been read: a failure midway
// leaves the caller's text as it came. A view without rows in syscomments adds nothing and still
// gives S_OK.
HRESULT CMSSqlConnection::GetViewDefinitionText(CVantrelConnection* caller, const std::string& view,
                                                std::string& text) {
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    _RecordsetPtr records;
    try {
        const CRemoteDBUtils name(view.c_str(), caller->GetDatabaseName().c_str(),
                                  caller->GetServerName().c_str());
        // May be empty; the query then falls back to dbo, so the object name v1 is looked up as
        // OBJECT_ID('dbo.v1').
        const std::string owner = name.GetOwner();
        // The name's parts go into one literal with their quotes doubled; ordinary names and
        // bracketed owners stay as written.
        const std::string query = std::string("SELECT cast(ctext as ") +
                                  (IsVersion9() ? "nvarchar" : "varchar") +
                                  "(4000)) FROM syscomments WHERE id = (SELECT OBJECT_ID('" +
                                  (empty_str(owner) ? "dbo." : QuoteLiteral(owner) + ".") +
                                  QuoteLiteral(name.GetObjectName()) + "')) order by colid";
        const int mask = TraceMask(session);
        if (mask & kTraceViews)
            DBTrace(query);
        records = RunText(caller->GetADOConnection(), query);
        // syscomments splits a long definition over several rows numbered by colid. The query's
        // order by is what lets plain concatenation put the text together again.
        std::string pieces;
        while (!records->GetEOF()) {
            const CComVariant piece = FirstColumn(records);
            if (piece.vt != VT_NULL && piece.vt != VT_EMPTY)
                pieces += platform::com::BstrToAnsi(Converted(piece, VT_BSTR).bstrVal);
            records->MoveNext();
        }
        if (mask & kTraceViews)
            DBTrace("");
        records->Close();
        text += pieces;
        return S_OK;
    } catch (...) {
        database::ReportCaught(session, 2010,
                               "Unhandled Exeption in CMSSqlConnection::GetViewDefinitionText");
    }
    // Reached only after an exception, which may have come before the recordset was opened or
    // while it was being read, hence the conditional close.
    CloseIfOpen(records);
    return E_FAIL;
}

// Completes the written table name to catalog, schema and object before the key lookup. With the
// default database D and no other parts found, the table T is looked up as D, dbo, T.
HRESULT CMSSqlConnection::get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                              const std::string& table) {
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    try {
        const CRemoteDBUtils name(table.c_str(), caller->GetDatabaseName().c_str(),
                                  caller->GetServerName().c_str());
        std::string catalog = name.GetDatabase();
        if (empty_str(catalog))
            catalog = caller->GetADOConnection()->GetDefaultDatabase().ToAnsi();
        std::string schema = name.GetOwner();
        if (empty_str(schema))
            schema = "dbo";
        // The schema rowset compares plain names: brackets of the written name are removed.
        std::string object = name.GetObjectName();
        CRemoteDBUtils::StripBrackets(catalog);
        CRemoteDBUtils::StripBrackets(schema);
        CRemoteDBUtils::StripBrackets(object);
        return ReadPrimaryKeyNames(names, catalog.c_str(), schema.c_str(), object.c_str());
    } catch (...) {
        database::ReportCaught(session, 2007,
                               "Unhandled Exeption in CWydDocument::get_DBKeyFieldNames");
    }
    return E_FAIL;
}

// Draws the next key from the stored procedure qel_generate_qelkey, qualified with the owner.
// Failures are logged and answered with -2.0 instead of an exception, so the caller must test the
// result before using it as a key; IsPositiveKey rejects that value.
double CMSSqlConnection::GetNewQELKEY(CVantrelConnection* caller, BSTR owner) {
    try {
        // Thrown as a long so that a missing caller takes the same way out as the other failures:
        // the second handler logs it and -2.0 is returned.
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        const std::string procedure = database::QualifiedName(owner, "qel_generate_qelkey");
        CComVariant output;
        HResultCheck hr;
        hr = caller->ExecuteWithParameters(CComBSTR(std::string_view(procedure)), adCmdStoredProc,
                                           nullptr, 0, &output);
        // SafeArrayGetElement copies an element in the array's own type. Only an array of variants
        // matches the CComVariant that receives it below, so another type must be refused first.
        if (output.vt != (VT_ARRAY | VT_VARIANT))
            throw static_cast<long>(E_FAIL);
        // Element 0 is the procedure's return value, element 1 the new key.
        LONG index = 1;
        CComVariant key;
        hr = SafeArrayGetElement(output.parray, &index, &key);
        if (TraceMask(caller->GetUser()) & kTraceStatements)
            DBTrace("get new QELKEY:" + platform::com::BstrToAnsi(Converted(key, VT_BSTR).bstrVal));
        // A double holds whole numbers exactly up to 9007199254740992; keys beyond that could lose
        // their last digits.
        return Converted(key, VT_R8).dblVal;
    } catch (const _com_error& error) {
        // The server's reason stays the thread's current error, for the caller to tell.
        const CComBSTR text = error.Description();
        // A null description becomes an empty text here, which selects the fallback wording in the
        // log.
        const std::u16string description(text.m_str != nullptr ? text.m_str : u"", text.Length());
        errplog(2004, "No new QELKEY can be drawn: %s",
                description.empty() ? "the server gave no reason"
                                    : platform::com::WideToAnsi(description).c_str());
        // An empty description leaves the thread's error as it is, so that a reason already there
        // is not replaced by a blank one.
        if (!description.empty())
            SetErrorInfo(0, platform::com::ErrorInfoOf(description));
    } catch (...) {
        // Errors other than _com_error end here, such as the longs thrown above. The reason goes
        // to the log only; no error object is set from it.
        const std::string reason = platform::com::CurrentErrorDescription();
        errplog(2004, "No new QELKEY can be drawn: %s",
                reason.empty() ? "the server gave no reason" : reason.c_str());
    }
    return -2.0;
}

// Must be asked on the very connection whose number is wanted, because @@SPID names the server
// session that runs the query. Returns -1 on failure.
short CMSSqlConnection::GetSessionID([[maybe_unused]] ISession* session, _Connection* connection) {
    _RecordsetPtr records;
    try {
        records = RunText(connection, "select @@SPID");
        if (IsEmpty(records))
            throw static_cast<long>(E_FAIL);
        // The value is taken out before Close, while the recordset still stands on its row. @@SPID
        // is a smallint, so 16 bits hold it.
        const short id = Converted(FirstColumn(records), VT_I2).iVal;
        records->Close();
        return id;
    } catch (...) {
        errplog(2041, "Unhandled Exception in CConnectionBase::GetSessionID()");
    }
    CloseIfOpen(records);
    return -1;
}

// Matches programs by the product's short title, a space and its year, ignoring case, and leaves
// out the machine that asks. The query counts server processes, so another machine holding three
// such connections adds three.
int CMSSqlConnection::GetConnectedClientCount(CVantrelConnection* caller) {
    const CProductIdentity* product = CProductIdentity::GetInstance();
    const std::string application = product->GetShortTitle() + " " + product->GetYear();
    return CountConnectedClients(caller, "select count(*) from master.dbo.sysprocesses where "
                                         "UPPER(program_name) = UPPER('" +
                                             QuoteLiteral(application) +
                                             "') and hostname != HOST_NAME()");
}

// The statement head ends inside an open quote, which InsertJournalRow continues: table T, action
// 3 and key 7 end it as VALUES ('T','UPDATE','7'). ID and CREATE_DATE are not in the column list,
// so the database itself has to fill them; the sync run and the purge depend on both.
HRESULT CMSSqlConnection::WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action,
                                      BSTR key) {
    return InsertJournalRow(caller, "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('",
                            baseTable, action, key);
}
