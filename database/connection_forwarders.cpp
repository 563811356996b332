// The members of a connection handle that hand their work to the handle's entry.
#include "database/vantrel_connection.h"

#include "database/connection_base.h"

namespace {

// The text result of a forwarder without an entry.
const CComBSTR kNoText(u"");

} // namespace

// Needs only the entry, not an open connection, so no reconnect is made.
CComBSTR CVantrelConnection::GetRightsBitCondition(int bit) {
    return m_entry ? m_entry->GetRightsBitCondition(bit) : kNoText;
}

// Without an entry the statement stays as the caller passed it.
void CVantrelConnection::AppendQueryHint(CComBSTR& statement) {
    if (m_entry)
        m_entry->AppendQueryHint(statement);
}

// The reconnect comes before the arguments are read, so the entry gets m_connection as it stands
// afterwards. Without an entry the answer is 0, which CDBObjDef::ObjectIsView takes as not found,
// whereas a negative answer means there that the catalogue could not be read.
int CVantrelConnection::ObjectExists(const std::string& name, int kind) {
    if (m_entry == nullptr)
        return 0;
    ReconnectIfClosed();
    return m_entry->ObjectExists(m_session, m_connection, name, kind);
}

HRESULT CVantrelConnection::DBDataSyncGetLastID() {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->DBDataSyncGetLastID(m_session, m_connection);
}

// The entry gets this handle instead of the bare ADO connection. Without an entry, text keeps its
// old content, so test the result before using it.
HRESULT CVantrelConnection::GetViewDefinitionText(const std::string& view, std::string& text) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->GetViewDefinitionText(this, view, text);
}

// On E_FAIL for a missing entry, names is left untouched.
HRESULT CVantrelConnection::GetDBKeyFieldNames(CComBSTR& names, const std::string& table) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->get_DBKeyFieldNames(this, names, table);
}

// Works on the caller's text through the entry alone, so a closed connection is not reopened for
// it.
HRESULT CVantrelConnection::GetDateLiteral(CComBSTR& date) {
    return m_entry ? m_entry->GetDateLiteral(date) : E_FAIL;
}

// A failure shows as a negative number, because the key itself is the return value. Without an
// entry that number is E_FAIL as a double, not -1, so callers must test for less than 0, as
// CDBObjDef::GetQELKEY does.
double CVantrelConnection::GetNewQELKEY(BSTR owner) {
    if (m_entry == nullptr)
        return static_cast<double>(E_FAIL);
    ReconnectIfClosed();
    const double key = m_entry->GetNewQELKEY(this, owner);
    // Folds every negative result of the entry into one value: -5 becomes -1.0, while 0 and above
    // pass unchanged.
    return key < 0 ? -1.0 : key;
}

// -1 stands for a missing entry; the short return type leaves no room for an HRESULT.
short CVantrelConnection::GetSessionID() {
    if (m_entry == nullptr)
        return -1;
    ReconnectIfClosed();
    return m_entry->GetSessionID(m_session, m_connection);
}

// -1 tells a missing entry from a count of 0.
int CVantrelConnection::GetConnectedClientCount() {
    if (m_entry == nullptr)
        return -1;
    ReconnectIfClosed();
    return m_entry->GetConnectedClientCount(this);
}

// Without an entry status is not written, so it may be read only after the returned HRESULT has
// been checked.
HRESULT CVantrelConnection::ChangeDBUserPassword(const char* oldPassword, const char* newPassword,
                                                 int& status) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ChangeDBUserPassword(this, oldPassword, newPassword, status);
}

HRESULT CVantrelConnection::ResetChangePasswordFlag(const char* oldPassword,
                                                    const char* newPassword) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ResetChangePasswordFlag(this, oldPassword, newPassword);
}

HRESULT CVantrelConnection::WriteDMLLog(BSTR baseTable, int action, BSTR key) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->WriteDMLLog(this, baseTable, action, key);
}

// Returns an int, yet a missing entry still gives the HRESULT E_FAIL, a negative number.
int CVantrelConnection::LogResetFolders(const std::string& baseTable) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->LogResetFolders(this, baseTable);
}

// Translates a number through the entry without touching the database, so it does not reconnect
// and can be used after a connection has failed.
int CVantrelConnection::MapNativeError(int nativeError) {
    if (m_entry == nullptr)
        return E_FAIL;
    return m_entry->MapNativeError(nativeError);
}

// The fallback is a reference to a constant of this file, not to a temporary, so the returned
// reference stays valid after the call. The other forwarders that return a text reference rely on
// the same constant.
const CComBSTR& CVantrelConnection::GetNullFunction() {
    return m_entry ? m_entry->GetNullFunction() : kNoText;
}

const CComBSTR& CVantrelConnection::GetDateCondition(bool today) {
    return m_entry ? m_entry->GetDateCondition(today) : kNoText;
}

const CComBSTR& CVantrelConnection::GetLengthFunction() {
    return m_entry ? m_entry->GetLengthFunction() : kNoText;
}

// The text parameter is not const, so the entry may change it; without an entry it stays as it was
// and the result is empty.
const CComBSTR& CVantrelConnection::GetRightsCondition(CComBSTR& text) {
    return m_entry ? m_entry->GetRightsCondition(text) : kNoText;
}

const CComBSTR& CVantrelConnection::GetLikeCondition(CComBSTR& text) {
    return m_entry ? m_entry->GetLikeCondition(text) : kNoText;
}

// 0 without an entry, with the text unchanged.
int CVantrelConnection::ConvertLineBreaks(CComBSTR& text) {
    return m_entry ? m_entry->ConvertLineBreaks(text) : 0;
}

// The owner keeps the caller's value when there is no entry, so set it before the call.
void CVantrelConnection::GetSchemaOwner(std::string& owner) {
    if (m_entry)
        m_entry->GetSchemaOwner(owner);
}

// -1 means that there is no entry to write a script, and the command is then left alone.
int CVantrelConnection::GetBulkImportScript(CImportCommand& command) {
    return m_entry ? m_entry->GetBulkImportScript(command) : -1;
}

std::string CVantrelConnection::GetBitAndExpression(const std::string& a, const std::string& b,
                                                    const std::string& c) {
    return m_entry ? m_entry->GetBitAndExpression(a, b, c) : std::string();
}

// Reads a flag kept on the entry, with no database call. 0 also covers a missing entry, so callers
// need no separate test for one.
int CVantrelConnection::QELKEYObjectsExist() const {
    return m_entry ? m_entry->GetKeyObjectsFlag() : 0;
}

int CVantrelConnection::HasCreateKeyProc() const {
    return m_entry ? m_entry->GetCreateKeyProcFlag() : 0;
}

int CVantrelConnection::HasKeyIncrementProc() const {
    return m_entry ? m_entry->GetKeygenVincProcFlag() : 0;
}

// Goes through the entry's own version of the call, so a dialect can supply its own handling;
// ExecuteStoredProcDirect bypasses that.
HRESULT CVantrelConnection::ExecuteStoredProc(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecuteStoredProc(this, callText, result);
}

// Runs the base class's version whatever the dialect.
HRESULT CVantrelConnection::ExecuteStoredProcDirect(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    // The class name before the call switches off virtual dispatch. Without it this would do the
    // same as ExecuteStoredProc, and an override in the dialect would run.
    return m_entry->CConnectionBase::ExecuteStoredProc(this, callText, result);
}

HRESULT CVantrelConnection::ExecRecursiveCheckProc(BSTR callText, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecRecursiveCheckProc(this, callText, result);
}

// Passes the procedure both as a name with separate arguments and as finished call text, leaving
// the entry to choose between them.
HRESULT CVantrelConnection::ExecuteStoredProcWith(const std::string& name,
                                                  const std::vector<CComVariant>& arguments,
                                                  const std::string& call, CComBSTR& result) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecuteStoredProcWith(this, name, arguments, call, result);
}

bool CVantrelConnection::ReadRelationshipTypes(RelationshipTypeArray& entries) {
    // Cleared before the entry test, so a false result for a missing entry never leaves the caller
    // with entries of an earlier read.
    entries.reset();
    if (m_entry == nullptr)
        return false;
    ReconnectIfClosed();
    return m_entry->ReadRelationshipTypes(m_connection, entries);
}

// Reconnects although the entry is handed no connection, so the catalog is asked for only after a
// closed connection has been reopened.
std::string CVantrelConnection::GetCurrentCatalog() {
    if (m_entry == nullptr)
        return std::string();
    ReconnectIfClosed();
    return m_entry->GetCurrentCatalog();
}

// Reads what is stored on the entry, so it works while the connection is closed; the same holds
// for the user and password below.
CComBSTR CVantrelConnection::GetConnectString() const {
    return m_entry ? m_entry->GetConnectString() : CComBSTR();
}

std::string CVantrelConnection::GetDBUser() const {
    return m_entry ? m_entry->GetDBUser() : std::string();
}

std::string CVantrelConnection::GetDBPassword() const {
    return m_entry ? m_entry->GetDBPassword() : std::string();
}

HRESULT CVantrelConnection::ExecuteSQLCommand(BSTR command) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecuteSQLCommand(this, command);
}

// Hands over the whole list in one call after a single reconnect check, so the handle does not
// reconnect between statements.
HRESULT CVantrelConnection::ExecuteStmtList(const CDMLStmtList& list) {
    if (m_entry == nullptr)
        return E_FAIL;
    ReconnectIfClosed();
    return m_entry->ExecuteStmtList(this, list);
}
