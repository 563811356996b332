// The Oracle dialect's operations that read the server's data dictionary or run the system's own
// objects: catalogue lookups, the change journal DML_LOG, view texts and key columns, the key
// function, the server's session number and connection count.
#include "database/oracle_connection.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "database/ado_command.h"
#include "database/caught_report.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/text_query.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/ado/command.h"
#include "platform/ado/parameter.h"
#include "platform/com/code_page.h"
#include "platform/com/error_info.h"
#include "platform/os/computer_name.h"
#include "platform/os/module_path.h"
#include "script/qelenv.h"

#include <cstring>

using database::CloseIfOpen;
using database::Converted;
using database::FirstColumn;
using database::QuoteLiteral;
using database::RunText;
using database::TraceMask;

namespace {

constexpr int kTracePasswords = 0x40;
constexpr int kTraceViews = 0x4000;

constexpr const char* kJournalPurge = "DELETE from DML_LOG where (SYSDATE-CREATE_DATE)*1440>30";

// The dictionary's object types of the kind; empty for any other kind.
std::string ObjectTypeCondition(int kind) {
    switch (kind) {
    case CConnectionBase::kObjectTable:
        return "OBJECT_TYPE='TABLE'";
    case CConnectionBase::kObjectView:
        return "OBJECT_TYPE='VIEW'";
    case CConnectionBase::kObjectProcedure:
        return "(OBJECT_TYPE='PROCEDURE' OR OBJECT_TYPE='FUNCTION')";
    }
    return std::string();
}

// The owner and object part of a name read with the caller's server and database as defaults;
// a blank owner is the entry's database user.
struct OwnedName {
    std::string owner;
    std::string object;
};

OwnedName ReadName(CVantrelConnection* caller, const std::string& text, const std::string& dbUser) {
    const CRemoteDBUtils name(text.c_str(), caller->GetDatabaseName().c_str(),
                              caller->GetServerName().c_str());
    std::string owner = name.GetOwner();
    if (empty_str(owner))
        owner = dbUser;
    return {owner, name.GetObjectName()};
}

// The file name of the running executable, "Vantrel.exe" when it cannot be read.
std::string ProgramName() {
    char path[4096] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0)
        return "Vantrel.exe";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// True for a non-empty text of ASCII letters, digits, "_", "$" and "#": a name Oracle takes
// without quotes.
bool IsPlainName(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '$' && c != '#')
            return false;
    }
    return true;
}

} // namespace

int COracleConnection::ObjectExists(ISession* session, _Connection* connection,
                                    const std::string& name, int kind) {
    // No object is of a kind without object types.
    const std::string types = ObjectTypeCondition(kind);
    if (types.empty())
        return 0;
    return QueryFindsRow(session, connection,
                         "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)=UPPER('" +
                             QuoteLiteral(name) + "') AND " + types);
}

HRESULT COracleConnection::DBDataSyncGetLastID(ISession* session, _Connection* connection) {
    return ReadLastJournalID(session, connection, kJournalPurge);
}

HRESULT COracleConnection::GetViewDefinitionText(CVantrelConnection* caller,
                                                 const std::string& view, std::string& text) {
    _RecordsetPtr records;
    try {
        if (caller == nullptr)
            return E_FAIL;
        const OwnedName name = ReadName(caller, view, GetDBUser());
        const std::string owner = QuoteLiteral(name.owner);
        const std::string object = QuoteLiteral(name.object);
        _Connection* connection = caller->GetADOConnection();

        // The dictionary keeps the column list and the query apart; they are joined here.
        std::string definition = "CREATE VIEW " + view + " (";
        records = RunText(connection,
                          "select column_name from all_tab_columns where owner=UPPER('" + owner +
                              "') and table_name = UPPER('" + object + "') order by column_id");
        for (bool first = true; !records->GetEOF(); first = false) {
            if (!first)
                definition += ",";
            definition += database::ValueText(FirstColumn(records));
            records->MoveNext();
        }
        records->Close();
        definition += ") AS ";
        records = RunText(connection, "select text from all_views where owner=UPPER('" + owner +
                                          "') and view_name = UPPER('" + object + "') ");
        // A view the dictionary does not list has no row: reading it fails.
        definition += database::ValueText(FirstColumn(records));
        records->Close();
        if (TraceMask(caller->GetUser()) & kTraceViews)
            DBTrace(definition);
        text = definition;
        return S_OK;
    } catch (...) {
    }
    CloseIfOpen(records);
    return E_FAIL;
}

HRESULT COracleConnection::get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                               const std::string& table) {
    if (caller == nullptr)
        return E_FAIL;
    ISession* session = caller->GetUser();
    _RecordsetPtr records;
    try {
        std::string direct;
        if (session)
            direct = session->GetEnvironment().get("PKdirectFromOracle").value_or("");
        const OwnedName name = ReadName(caller, table, GetDBUser());
        if (empty_str(direct) || direct[0] == '0')
            return ReadPrimaryKeyNames(names, nullptr, name.owner.c_str(), name.object.c_str());

        records = RunText(caller->GetADOConnection(),
                          "SELECT DISTINCT(COLUMN_NAME) FROM ALL_CONS_COLUMNS WHERE "
                          "CONSTRAINT_NAME = \t\t\t\t\t\t(SELECT CONSTRAINT_NAME FROM "
                          "ALL_CONSTRAINTS WHERE TABLE_NAME=UPPER('" +
                              QuoteLiteral(name.object) + "') AND OWNER=UPPER('" +
                              QuoteLiteral(name.owner) + "') AND CONSTRAINT_TYPE='P')");
        bool found = false;
        for (; !records->GetEOF(); records->MoveNext()) {
            HResultCheck hr;
            if (names.Length() > 0)
                hr = names.Append(u",");
            const std::string column = database::ValueText(FirstColumn(records));
            hr = names.Append(platform::com::AnsiToWide(column).c_str());
            found = true;
        }
        records->Close();
        return found ? S_OK : E_FAIL;
    } catch (...) {
        database::ReportCaught(session, 2007,
                               "Unhandled Exeption in OracleConnection::get_DBKeyFieldNames");
    }
    CloseIfOpen(records);
    return E_FAIL;
}

double COracleConnection::GetNewQELKEY(CVantrelConnection* caller, BSTR owner) {
    ISession* session = caller ? caller->GetUser() : nullptr;
    try {
        if (caller == nullptr)
            throw static_cast<long>(E_POINTER);
        const std::string procedure = database::QualifiedName(owner, "qel_generate_qelkey");
        _CommandPtr command;
        HResultCheck hr;
        hr = database::CreateCommandOn(caller->GetADOConnection(), command);
        command->PutCommandText(CComBSTR(std::string_view(procedure)));
        command->PutCommandType(adCmdStoredProc);
        ParametersPtr parameters = command->GetParameters();
        hr = parameters->Append(command->CreateParameter(CComBSTR(u"retval"), adVarChar,
                                                         adParamReturnValue, 4000, CComVariant()));
        hr = parameters->Append(
            command->CreateParameter(CComBSTR(u"out"), adNumeric, adParamOutput, 8, CComVariant()));
        command->Execute(nullptr, nullptr, adCmdStoredProc);

        // The key comes as a number text that may carry a decimal comma.
        std::string key = database::ValueText(parameters->GetItem(CComVariant(u"out"))->GetValue());
        if (const size_t comma = key.find(','); comma != std::string::npos)
            key[comma] = '.';
        return StrToDoubleC(key.c_str());
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2007, this);
        // The server's reason stays the thread's current error, for the caller to tell.
        const CComBSTR description = e.Description();
        if (description.Length() > 0)
            SetErrorInfo(0, platform::com::ErrorInfoOf(
                                std::u16string(description.m_str, description.Length())));
    } catch (long) {
        if (session)
            session->ReportErrorInfo(2007);
    } catch (...) {
    }
    return -2.0;
}

short COracleConnection::GetSessionID(ISession* session, _Connection* connection) {
    _RecordsetPtr records;
    try {
        const std::string title =
            database::UpperAscii(CProductIdentity::GetInstance()->GetFullTitle());
        records = RunText(connection,
                          "select SID from v$session where rownum<2 and UPPER(program) like '%" +
                              QuoteLiteral(title) + "%'");
        // A query without rows raises when its first column is read.
        const short id = Converted(FirstColumn(records), VT_I2).iVal;
        records->Close();
        return id;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2007, this);
    } catch (...) {
        errplog(2041, "Unhandled Exception in CConnectionBase::GetSessionID()");
    }
    CloseIfOpen(records);
    return -1;
}

int COracleConnection::GetConnectedClientCount(CVantrelConnection* caller) {
    return CountConnectedClients(caller,
                                 "select count(*) from v$session where UPPER(program) = UPPER('" +
                                     QuoteLiteral(ProgramName()) + "') and terminal != '" +
                                     QuoteLiteral(platform::os::ComputerName()) + "'");
}

HRESULT COracleConnection::SetDBUserPassword(CVantrelConnection* caller, const std::string& file,
                                             const std::string& dbUser,
                                             [[maybe_unused]] const std::string& oldPassword,
                                             const std::string& newPassword) {
    // Both go into the statement unquoted: only the characters of a plain Oracle name.
    if (!IsPlainName(dbUser) || !IsPlainName(newPassword))
        return E_INVALIDARG;
    if (caller == nullptr)
        return E_FAIL;
    const std::string statement = "ALTER USER " + dbUser + " IDENTIFIED BY ";
    if (TraceMask(caller->GetUser()) & kTracePasswords)
        DBTrace(statement);
    const HRESULT hr = caller->ExecuteWithParameters(
        CComBSTR(std::string_view(statement + newPassword)), adCmdText, nullptr, 0, nullptr);
    if (FAILED(hr))
        return hr;
    SetDBPassword(newPassword);
    // The server has the new password now; a password file that cannot take it is a failure the
    // caller must hear of, or the next login would use the old one.
    return ChangeDBPassword(file, dbUser, newPassword) ? hr : E_FAIL;
}

HRESULT COracleConnection::WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action,
                                       BSTR key) {
    // The database assigns the ID in place of 4711.
    return InsertJournalRow(caller,
                            "INSERT INTO DML_LOG (ID,CREATE_DATE,BASETABLE, ACTION, BASE_KEY) "
                            "VALUES (4711,SYSDATE,'",
                            baseTable, action, key);
}
