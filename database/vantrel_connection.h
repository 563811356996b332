#pragma once
// CVantrelConnection, a connection handle: a session's entry of one connection name with an ADO
// connection of its own, opened at the first need and closed by the destructor. A local of one
// operation on one thread; the entry belongs to the session's list. Throws only where noted.

#include "database/relationship_types.h"
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/oledb_consumer.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

#include <string>
#include <vector>

class CConnectionBase;
class CDMLStmtList;
class CImportCommand;
struct ISession;

class CVantrelConnection {
public:
    // A handle for the entry that serves the connection name (made on first use by the session's
    // database access item). A name whose entry cannot be made gives the default entry. A command
    // timeout of 0 or less means 30 seconds.
    CVantrelConnection(ISession* session, const char* name, int commandTimeout = 0,
                       BSTR cursorLocation = nullptr, BSTR secondText = nullptr);
    // A handle for the entry with the index; an index the list does not hold gives the default
    // entry.
    CVantrelConnection(ISession* session, int handleId, int commandTimeout = 0,
                       BSTR cursorLocation = nullptr, BSTR secondText = nullptr);
    virtual ~CVantrelConnection();
    CVantrelConnection(const CVantrelConnection&) = delete;
    CVantrelConnection& operator=(const CVantrelConnection&) = delete;

    // Opens a new ADO connection from the entry's connect string with the credentials: 1
    // connected, 0 not (a failure is logged and shown to the user, and its reason kept as the
    // entry's last error text). On success the entry keeps the provider's connect string.
    [[nodiscard]] int ConnectADO(BSTR dbUser, BSTR password);
    // The login's connect on the session's default connection: 0, E_FAIL, 0x50000002 (account
    // no longer valid) or 0x50000003 (no user data). autoLogin is set when the user was
    // recognised without a password; it skips the password check against the user table.
    [[nodiscard]] HRESULT Connect(BSTR userId, BSTR password, int autoLogin);
    // Reads COMMANDTIMEOUT and CURSORLOCATION of section CONNECT of the session's ini file: 1
    // when there is an ini file, 0 without one.
    int ReadADODBParameter();
    // ConnectADO with the entry's credentials (finding the entry first when the handle has none).
    [[nodiscard]] bool Reconnect();
    // Closes the ADO and OLE DB objects; the handle may connect again afterwards.
    void Close();
    int IsConnected() const { return m_connected; }
    // The ADO connection, reconnected first while the handle is not connected.
    _ConnectionPtr& GetADOConnection();
    // The OLE DB session on the same connect string, reconnected first like GetADOConnection;
    // opened at its first use after a connect, so that connects that never need it skip it.
    CSession& GetSession();
    // The session the handle works for (not owned), or null.
    ISession* GetUser() const { return m_session; }
    int GetHandleId() const { return m_handleId; }
    // The session's entry the handle works on; null without one.
    CConnectionBase* GetEntry() const { return m_entry; }

    // The entry's name; empty without an entry.
    std::string GetConnectionName() const;
    // The session's server and database names; empty without a session.
    std::string GetServerName() const;
    std::string GetDatabaseName() const;
    // Tells the user (when show is set) and the error log that the connection could not be made,
    // with the entry's last error text. Passwords in the connection name are left out. Always
    // true.
    bool ReportConnectError(bool show);
    // Runs the change journal of every connection of the session (CConnectionList::DBDataSyncAll):
    // its result, or E_FAIL without a session.
    [[nodiscard]] HRESULT SyncAllConnections();

    // Runs a statement text (type 1) or a stored procedure (type 4) on the handle's own command.
    // A procedure's parameters are asked from the server; input i (of inputCount) goes to
    // parameter i + 1, converted by the parameter's type (parameter 0 is the return value). With
    // output, it receives an array of the values of the output, input-output and return-value
    // parameters in their order. S_OK, or E_FAIL after a COM error, which is reported (2400). A
    // failing result of the parameter collection is thrown as a long.
    [[nodiscard]] HRESULT ExecuteWithParameters(BSTR text, int type, const VARIANT* inputs,
                                                int inputCount, VARIANT* output);

    // Forwarders to the entry. Without an entry each returns its fixed value at once (given in
    // its comment); those that need the database reconnect once first when not connected.

    // Text results without an entry are references to one process-wide empty text.

    // The condition that rights bit n of e.RIGHTS is set; empty without an entry.
    CComBSTR GetRightsBitCondition(int bit);
    // Appends the dialect's query hint; the statement unchanged without an entry.
    void AppendQueryHint(CComBSTR& statement);
    // 1 when the object of the kind exists; 0 when it does not, and without an entry; -1 when the
    // catalogue cannot be read (reported through the session).
    int ObjectExists(const std::string& name, int kind);
    // Sets the entry's last journal ID to the journal's end and purges old journal rows; E_FAIL
    // without an entry.
    HRESULT DBDataSyncGetLastID();
    // Appends the view's creation text; E_FAIL without an entry.
    HRESULT GetViewDefinitionText(const std::string& view, std::string& text);
    // Appends the table's primary-key column names; E_FAIL without an entry.
    HRESULT GetDBKeyFieldNames(CComBSTR& names, const std::string& table);
    // The dialect's date literal of the date text; E_FAIL without an entry.
    HRESULT GetDateLiteral(CComBSTR& date);
    // A new key from the key procedure (of the owner when one is given); -1.0 when the dialect
    // failed, -2147467259.0 (E_FAIL) without an entry.
    [[nodiscard]] double GetNewQELKEY(BSTR owner);
    // The server's number of the handle's session; -1 on failure or without an entry.
    short GetSessionID();
    // The number of server sessions of this application from other hosts; -1 on failure or
    // without an entry.
    int GetConnectedClientCount();
    // The database password change (old and new as 8-bit texts; status: 0 done, -2 no password
    // file configured, else the failure) and the session user's own password change; E_FAIL
    // without an entry.
    [[nodiscard]] HRESULT ChangeDBUserPassword(const char* oldPassword, const char* newPassword,
                                               int& status);
    [[nodiscard]] HRESULT ResetChangePasswordFlag(const char* oldPassword, const char* newPassword);
    // Appends one row to the change journal; E_FAIL without an entry.
    [[nodiscard]] HRESULT WriteDMLLog(BSTR baseTable, int action, BSTR key);
    // Journals a folder reset of the base table: 0, -1 when the row could not be written, E_FAIL
    // without an entry.
    [[nodiscard]] int LogResetFolders(const std::string& baseTable);
    // The system's code of a native error number; E_FAIL without an entry.
    int MapNativeError(int nativeError);
    // The dialect's constant fragments: null function, date condition, length function.
    const CComBSTR& GetNullFunction();
    const CComBSTR& GetDateCondition(bool today);
    const CComBSTR& GetLengthFunction();
    // Appends the condition of rights bit 7 to text and returns it.
    const CComBSTR& GetRightsCondition(CComBSTR& text);
    // Turns the search text into the dialect's LIKE pattern and returns it.
    const CComBSTR& GetLikeCondition(CComBSTR& text);
    // The dialect's line-break expression for the markers of a literal; 0 without an entry.
    int ConvertLineBreaks(CComBSTR& text);
    // One command of a script, a statement or a procedure call; E_FAIL without an entry.
    [[nodiscard]] HRESULT ExecuteSQLCommand(BSTR command);
    // The statements of one record write as one unit: 0, E_FAIL (also without an entry) or the
    // server's native error number. May throw when the statements cannot be handed over.
    [[nodiscard]] HRESULT ExecuteStmtList(const CDMLStmtList& list);
    // The owner of the system's objects; owner unchanged without an entry.
    void GetSchemaOwner(std::string& owner);
    // The dialect's bulk-import script and the entry's connect string; -1 without an entry.
    virtual int GetBulkImportScript(CImportCommand& command);
    // A bitwise AND of a and b followed by c; empty without an entry.
    std::string GetBitAndExpression(const std::string& a, const std::string& b,
                                    const std::string& c);
    // The entry's flag of the key procedure qel_generate_qelkey with its table QELKEY; 0 without
    // an entry.
    int QELKEYObjectsExist() const;
    // The entry's flags of the key procedures qel_create_key and tlvr_keygen_vinc, found at the
    // connection's first use; 0 without an entry.
    int HasCreateKeyProc() const;
    int HasKeyIncrementProc() const;
    // A stored procedure given as a call text "name(arguments)": the dialect's run, the shared
    // run whatever the dialect (Direct), and the recursion check. E_FAIL without an entry.
    [[nodiscard]] HRESULT ExecuteStoredProc(BSTR callText, CComBSTR& result);
    [[nodiscard]] HRESULT ExecuteStoredProcDirect(BSTR callText, CComBSTR& result);
    [[nodiscard]] HRESULT ExecRecursiveCheckProc(BSTR callText, CComBSTR& result);
    // The shared run with the name and the arguments given apart, each handed to its parameter
    // as it is; call is the text that the trace shows. E_FAIL without an entry.
    [[nodiscard]] HRESULT ExecuteStoredProcWith(const std::string& name,
                                                const std::vector<CComVariant>& arguments,
                                                const std::string& call, CComBSTR& result);
    // The relationship types of RELATIONSHIP_TYPE on the handle's connection into a new
    // terminated array (null after a failure); false after a failure or without an entry.
    bool ReadRelationshipTypes(RelationshipTypeArray& entries);
    // The catalog the entry's connection works in (as the login's connect found it); empty
    // without an entry.
    std::string GetCurrentCatalog();
    // Copies of the entry's connect string, database user and plain database password; empty
    // without an entry. The password is for opening connections only, never to be written out.
    CComBSTR GetConnectString() const;
    std::string GetDBUser() const;
    std::string GetDBPassword() const;

private:
    // The login's steps up to the result; Connect adds the closing steps.
    HRESULT ConnectSteps(BSTR userId, BSTR password, int autoLogin);
    void ReconnectIfClosed();
    // Works on the connection of the operation unit open on this thread for the entry: 1, or 0
    // when no command can be made for it.
    int BorrowConnection(_Connection* held);
    // A new command on the handle's connection, with an empty parameter collection.
    void RenewCommand();
    void StoreConnectionNames();

    ISession* m_session;
    CConnectionBase* m_entry = nullptr;
    std::string m_name;
    CDataSource m_dataSource;
    CSession m_oleDbSession;
    bool m_oleDbSessionOpen = false; // the data source and session above, since the connect
    _ConnectionPtr m_connection;
    _CommandPtr m_command;
    int m_connected = 0;
    bool m_borrowed = false; // m_connection is an operation unit's (operation_unit.h)
    int m_commandTimeout;
    CComBSTR m_cursorLocation;
    CComBSTR m_secondText;
    int m_handleId = -1;
};
