// The MS SQL dialect's operations that run statements: the catalogue, the change journal DML_LOG,
// the key procedure, the server's session number and connection count, view texts and key
// columns.
#include "database/mssql_connection.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/text_scan.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/com/safearray.h"
#include "session/product_identity.h"
#include "session/vantrel_user.h"

namespace {

constexpr int kTraceStatements = 0x1;
constexpr int kTraceViews = 0x10;
constexpr int kTraceJournal = 0x1000;

constexpr const char* kJournalEnd = "SELECT MAX(ID) FROM DML_LOG";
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

// The text with every occurrence of the character doubled.
std::string Doubled(const std::string& text, char c) {
    std::string doubled;
    doubled.reserve(text.size() + 4);
    for (const char ch : text) {
        doubled += ch;
        if (ch == c)
            doubled += c;
    }
    return doubled;
}

// The text inside a '...' literal: a name cannot end the literal.
std::string LiteralText(const std::string& text) {
    return Doubled(text, '\'');
}

int TraceMask(CVANTRELUser* session) {
    return session ? session->GetDBTraceFlags() : 0;
}

_RecordsetPtr RunText(_Connection* connection, const std::string& statement) {
    if (connection == nullptr)
        _com_issue_error(E_POINTER);
    return connection->Execute(CComBSTR(std::string_view(statement)), nullptr, adCmdText);
}

bool IsEmpty(const _RecordsetPtr& records) {
    return records->GetEOF() && records->GetBOF();
}

CComVariant FirstColumn(const _RecordsetPtr& records) {
    return records->GetFields()->GetItem(CComVariant(0L))->GetValue();
}

// A value converted to the type; a value that cannot be converted is thrown as a long.
CComVariant Converted(const VARIANT& value, VARTYPE type) {
    CComVariant converted;
    HResultCheck hr;
    hr = converted.ChangeType(type, &value);
    return converted;
}

// Closes a result set that is still open; closing never fails the caller.
void CloseIfOpen(_RecordsetPtr& records) {
    LONG state = adStateClosed;
    if (records && SUCCEEDED(records->get_State(&state)) && state == adStateOpen)
        records->raw_Close();
    records.Release();
}

} // namespace

int CMSSqlConnection::ObjectExists(CVANTRELUser* session, _Connection* connection,
                                   const std::string& name, int kind) {
    _RecordsetPtr records;
    try {
        // The name stays one bracketed name inside one literal whatever it holds. A kind without
        // a property leaves the statement empty; the server refuses it.
        std::string statement;
        if (const char* property = ObjectProperty(kind))
            statement = "select id from sysobjects where id = object_id(N'[" +
                        LiteralText(Doubled(name, ']')) + "]') and OBJECTPROPERTY(id, N'" +
                        property + "') = 1";
        records = RunText(connection, statement);
        const bool empty = IsEmpty(records);
        records->Close();
        return empty ? 0 : 1;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2115);
    } catch (...) {
    }
    CloseIfOpen(records);
    return 0;
}

HRESULT CMSSqlConnection::DBDataSyncGetLastID(CVANTRELUser* session, _Connection* connection) {
    _RecordsetPtr records;
    try {
        const int mask = TraceMask(session);
        if (mask & kTraceJournal)
            DBTrace(kJournalEnd);
        records = RunText(connection, kJournalEnd);
        int lastID = -1;
        if (!IsEmpty(records)) {
            const CComVariant value = FirstColumn(records);
            if (value.vt != VT_NULL && value.vt != VT_EMPTY &&
                !(value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0))
                lastID = Converted(value, VT_I4).lVal;
        }
        SetLastJournalID(lastID);
        records->Close();
        records.Release();
        if (mask & kTraceJournal)
            DBTrace(kJournalPurge);
        connection->Execute(CComBSTR(std::string_view(kJournalPurge)), nullptr,
                            adCmdText | adExecuteNoRecords);
        return S_OK;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2302, this);
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2302);
    } catch (...) {
        errplog(2302, "Unhandled Exception in CConnectionBase::DBDataSyncGetLastID");
    }
    CloseIfOpen(records);
    return E_FAIL;
}

HRESULT CMSSqlConnection::GetViewDefinitionText(CVantrelConnection* caller, const std::string& view,
                                                std::string& text) {
    if (caller == nullptr)
        return E_FAIL;
    CVANTRELUser* session = caller->GetUser();
    _RecordsetPtr records;
    try {
        const CRemoteDBUtils name(view.c_str(), caller->GetDatabaseName().c_str(),
                                  caller->GetServerName().c_str());
        const std::string owner = name.GetOwner();
        // The name's parts go into one literal with their quotes doubled; ordinary names and
        // bracketed owners stay as written.
        const std::string query = std::string("SELECT cast(ctext as ") +
                                  (IsVersion9() ? "nvarchar" : "varchar") +
                                  "(4000)) FROM syscomments WHERE id = (SELECT OBJECT_ID('" +
                                  (empty_str(owner) ? "dbo." : LiteralText(owner) + ".") +
                                  LiteralText(name.GetObjectName()) + "')) order by colid";
        const int mask = TraceMask(session);
        if (mask & kTraceViews)
            DBTrace(query);
        records = RunText(caller->GetADOConnection(), query);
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
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2010);
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2010);
    } catch (...) {
        errplog(2010, "Unhandled Exeption in CMSSqlConnection::GetViewDefinitionText");
    }
    CloseIfOpen(records);
    return E_FAIL;
}

HRESULT CMSSqlConnection::get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                              const std::string& table) {
    if (caller == nullptr)
        return E_FAIL;
    CVANTRELUser* session = caller->GetUser();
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
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2007);
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2007);
    } catch (...) {
        errplog(2007, "Unhandled Exeption in CWydDocument::get_DBKeyFieldNames");
    }
    return E_FAIL;
}

double CMSSqlConnection::GetNewQELKEY(CVantrelConnection* caller, BSTR owner) {
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        std::string procedure = "qel_generate_qelkey";
        if (SysStringLen(owner) > 0)
            procedure = platform::com::BstrToAnsi(owner) + "." + procedure;
        CComVariant output;
        HResultCheck hr;
        hr = caller->ExecuteWithParameters(CComBSTR(std::string_view(procedure)), adCmdStoredProc,
                                           nullptr, 0, &output);
        if (output.vt != (VT_ARRAY | VT_VARIANT))
            throw static_cast<long>(E_FAIL);
        // Element 0 is the procedure's return value, element 1 the new key.
        LONG index = 1;
        CComVariant key;
        hr = SafeArrayGetElement(output.parray, &index, &key);
        if (TraceMask(caller->GetUser()) & kTraceStatements)
            DBTrace("get new QELKEY:" + platform::com::BstrToAnsi(Converted(key, VT_BSTR).bstrVal));
        return Converted(key, VT_R8).dblVal;
    } catch (...) {
        errplog(2004, "Unhandled Exception in CConnectionBase::GetNewQELKEY()");
    }
    return -2.0;
}

short CMSSqlConnection::GetSessionID([[maybe_unused]] CVANTRELUser* session,
                                     _Connection* connection) {
    _RecordsetPtr records;
    try {
        records = RunText(connection, "select @@SPID");
        if (IsEmpty(records))
            throw static_cast<long>(E_FAIL);
        const short id = Converted(FirstColumn(records), VT_I2).iVal;
        records->Close();
        return id;
    } catch (...) {
        errplog(2041, "Unhandled Exception in CConnectionBase::GetSessionID()");
    }
    CloseIfOpen(records);
    return -1;
}

int CMSSqlConnection::GetConnectedClientCount(CVantrelConnection* caller) {
    _RecordsetPtr records;
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        const CProductIdentity* product = CProductIdentity::GetInstance();
        const std::string application = product->GetShortTitle() + " " + product->GetYear();
        records = RunText(caller->GetADOConnection(),
                          "select count(*) from master.dbo.sysprocesses where "
                          "UPPER(program_name) = UPPER('" +
                              LiteralText(application) + "') and hostname != HOST_NAME()");
        int count = 0;
        if (!IsEmpty(records))
            count = Converted(FirstColumn(records), VT_I2).iVal;
        records->Close();
        return count;
    } catch (...) {
        errplog(2092, "GetNumVantrelUsersConnected");
    }
    CloseIfOpen(records);
    return -1;
}

HRESULT CMSSqlConnection::WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action,
                                      BSTR key) {
    static const char* const kActions[] = {",'DELETE'", ",'INSERT'", ",'UPDATE'",
                                           ",'RESETFOLDERS'"};
    // Another action adds nothing: the server rejects the statement.
    const char* actionValue = action >= 1 && action <= 4 ? kActions[action - 1] : "";
    std::string statement;
    try {
        statement = "INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES ('" +
                    LiteralText(platform::com::BstrToAnsi(baseTable)) + "'" + actionValue + ",'" +
                    ReplaceSingleQuotes(key).ToAnsi() + "')";
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        if (TraceMask(caller->GetUser()) & kTraceStatements)
            DBTrace(statement);
        HResultCheck hr;
        hr = caller->ExecuteWithParameters(CComBSTR(std::string_view(statement)), adCmdText,
                                           nullptr, 0, nullptr);
        return S_OK;
    } catch (...) {
        dw_errplog(2074, "Can't execute %s\n", statement.c_str());
    }
    return E_FAIL;
}
