#pragma once
// CConnectionBase, the connection interface: one entry of a session's connection list per
// connection name, holding the provider kind, connect string, database credentials and the flags
// of the first-use checks of the system's database objects; one subclass per SQL dialect answers
// the dialect operations. The session's list owns the entries; an entry is used on the threads of
// its session, one at a time; its journal lock serialises the change-journal runs of the entry.

#include "database/relationship_types.h"
#include "platform/ado/connection.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "platform/os/critical_section.h"

#include <string>
#include <vector>

class CDMLStmtList;
class CImportCommand;
class CRemoteDBUtils;
class QEL_TOKEN;
class CVantrelConnection;
struct ISession;

class CConnectionBase {
public:
    // Provider kinds, set by the connection factory.
    static constexpr int kProviderOracle = 1;
    static constexpr int kProviderSqlOleDb = 2;
    static constexpr int kProviderSqlNcli = 3;

    // Object kinds of ObjectExists: the ADO schema codes of tables, views and procedures.
    static constexpr int kObjectProcedure = 16;
    static constexpr int kObjectTable = 20;
    static constexpr int kObjectView = 23;

    CConnectionBase();
    virtual ~CConnectionBase();
    CConnectionBase(const CConnectionBase&) = delete;
    CConnectionBase& operator=(const CConnectionBase&) = delete;

    // Dialect operations, in the order of their slots. Those that run statements never throw;
    // they report a failure through the session or the logs and give their failure value.

    // An SQL condition that holds when bit n of the column e.RIGHTS is set.
    virtual CComBSTR GetRightsBitCondition(int bit) = 0;
    // Appends the dialect's query hint to a SELECT statement.
    virtual void AppendQueryHint(CComBSTR& statement) = 0;
    // 1 when the server's catalogue holds the object of that kind; 0 when it does not; -1 when
    // the query failed (a COM error is reported through the session).
    virtual int ObjectExists(ISession* session, _Connection* connection, const std::string& name,
                             int kind) = 0;
    // Sets the last journal ID to the highest DML_LOG ID (-1 for an empty journal), then deletes
    // the journal rows older than 30 minutes. S_OK or E_FAIL.
    virtual HRESULT DBDataSyncGetLastID(ISession* session, _Connection* connection) = 0;
    // Appends the stored creation text of the view (possibly qualified) to text. S_OK, also for
    // a view that does not exist (text unchanged), or E_FAIL.
    virtual HRESULT GetViewDefinitionText(CVantrelConnection* caller, const std::string& view,
                                          std::string& text) = 0;
    // Appends the table's primary-key column names, separated by ",", to names; E_FAIL when the
    // table has none or the read failed.
    virtual HRESULT get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                        const std::string& table) = 0;
    // Turns a date text into the dialect's date literal. S_OK.
    virtual HRESULT GetDateLiteral(CComBSTR& date) = 0;
    // A new key from the key procedure qel_generate_qelkey (of the owner when one is given);
    // -2.0 on failure.
    [[nodiscard]] virtual double GetNewQELKEY(CVantrelConnection* caller, BSTR owner) = 0;
    // The server's number of the connection's session; -1 on failure.
    virtual short GetSessionID(ISession* session, _Connection* connection) = 0;
    // Stages one statement of a statement list for the server process spid (MS SQL: a row of
    // DML_TEMP; action 1 delete, 2 insert, 3 update). S_OK; a failure is logged and thrown on.
    // A dialect that stages nothing refuses with E_FAIL.
    virtual HRESULT RecordDMLTemp(CVantrelConnection* caller, BSTR baseTable, BSTR keyWhere,
                                  BSTR statement, int action, int spid) = 0;
    // The number of server sessions of this application from other hosts; -1 on failure.
    virtual int GetConnectedClientCount(CVantrelConnection* caller) = 0;
    // Changes the database user's password on the server; on success keeps the new password as
    // the entry's database password and rewrites the password file (ChangeDBPassword). The
    // passwords never reach a trace or a log. The server's result, or E_FAIL after a reported
    // error.
    virtual HRESULT SetDBUserPassword(CVantrelConnection* caller, const std::string& file,
                                      const std::string& dbUser, const std::string& oldPassword,
                                      const std::string& newPassword) = 0;
    // The database password change a client asks for: the password file named by
    // DBPassWwordFile of section _vtlusr_, then the dialect's SetDBUserPassword. status receives
    // -2 (no password file configured, result S_OK), or the dialect's result.
    [[nodiscard]] virtual HRESULT ChangeDBUserPassword(CVantrelConnection* caller,
                                                       const char* oldPassword,
                                                       const char* newPassword, int& status);
    // Rewrites the password file with the database user and the new password's cipher text;
    // false when the path is blank, the file is missing or not writable, or the password cannot
    // be enciphered (the file then keeps its content).
    virtual bool ChangeDBPassword(const std::string& file, const std::string& dbUser,
                                  const std::string& newPassword);
    // Appends one row to the change journal DML_LOG: action 1 delete, 2 insert, 3 update, 4 reset
    // folders. S_OK or E_FAIL.
    virtual HRESULT WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action,
                                BSTR key) = 0;
    // The system's code (100 to 808) for a native error number of the server; -1 for an unknown
    // number, with a line in "dw_error.err".
    virtual int MapNativeError(int nativeError) = 0;
    // Constant fragments of the dialect, alive for the whole process; callers only read them.
    // The opening of the null-replacement function.
    virtual const CComBSTR& GetNullFunction() = 0;
    // The comparison of a datetime column with midnight of today (true) or yesterday (false).
    virtual const CComBSTR& GetDateCondition(bool today) = 0;
    // Appends the condition of rights bit 7 to text and returns text.
    virtual CComBSTR& GetRightsCondition(CComBSTR& text);
    // The opening of the text-length function.
    virtual const CComBSTR& GetLengthFunction() = 0;
    // Replaces the search text by a lower-cased LIKE pattern with the escape character "|" and
    // returns it.
    virtual CComBSTR& GetLikeCondition(CComBSTR& text) = 0;
    // Runs a stored procedure given as "name(arguments)" on the calling handle's connection: the
    // first output value (the return value) goes to Errorlevel, the result text receives it, or
    // the second output value when there are more. S_OK or E_FAIL; never throws. The shared run
    // below serves both operations unless a dialect has its own.
    virtual HRESULT ExecuteStoredProc(CVantrelConnection* caller, BSTR callText, CComBSTR& result);
    virtual HRESULT ExecRecursiveCheckProc(CVantrelConnection* caller, BSTR callText,
                                           CComBSTR& result);
    // The shared run with the procedure's name and its arguments given apart: each argument goes
    // to its parameter as it is, converted by the parameter's type only; call is the text the
    // database trace and a failure's log line show. Outputs and results as ExecuteStoredProc.
    HRESULT ExecuteStoredProcWith(CVantrelConnection* caller, const std::string& name,
                                  const std::vector<CComVariant>& arguments,
                                  const std::string& call, CComBSTR& result);
    // Turns the "ASCIICHAR(10)" markers of a string literal's content into the dialect's
    // line-break expression: 1 when a marker was converted (the text is then a whole string
    // expression), 0 when there was none (the text is unchanged).
    virtual int ConvertLineBreaks(CComBSTR& text) = 0;
    // Runs one command of a script: a statement as it is, or a procedure call written as a name
    // with arguments; clears the command error variables first. S_OK or E_FAIL; never throws.
    virtual HRESULT ExecuteSQLCommand(CVantrelConnection* caller, BSTR command) = 0;
    // The owner of the system's objects on the server.
    virtual void GetSchemaOwner(std::string& owner) = 0;
    // Fills the dialect's bulk-import script name and the entry's connect string. 0.
    virtual int GetBulkImportScript(CImportCommand& command) = 0;
    // A bitwise AND of a and b, followed by the text c.
    virtual std::string GetBitAndExpression(const std::string& a, const std::string& b,
                                            const std::string& c) = 0;
    // Runs the statements of one record write as one unit: 0, E_FAIL, or the server's native
    // error number of the failure. Queues the session's data-change notifications of the items.
    // May throw when the statements cannot be handed to the server.
    [[nodiscard]] virtual HRESULT ExecuteStmtList(CVantrelConnection* caller,
                                                  const CDMLStmtList& list) = 0;
    // Changes the session user's own password (old and new as typed; null counts as empty) and
    // clears the user's change-password flag. E_ACCESSDENIED when the old password is wrong,
    // E_INVALIDARG when the new one cannot be enciphered (31 characters at most), the write's
    // failure, else S_OK.
    [[nodiscard]] virtual HRESULT ResetChangePasswordFlag(CVantrelConnection* caller,
                                                          const char* oldPassword,
                                                          const char* newPassword);

    // First-use checks of the system's objects on an open ADO connection.

    // 0 both the procedure qel_generate_qelkey and the table QELKEY exist; -1 the procedure is
    // missing; -2 the table; -3 both (each with its line in "dw_error.err"); -99 on an exception.
    int CheckQELKEYObjects(ISession* session, _Connection* connection);
    // The procedure qel_dml_exec and then, only when it exists, the table DML_TEMP.
    bool DMLObjektsExist(ISession* session, _Connection* connection);
    int HasCreateKeyProc(ISession* session, _Connection* connection);
    int HasKeygenVincProc(ISession* session, _Connection* connection);
    // Runs the four checks and sets the flag of each to 1 when its objects exist; a flag already
    // set stays set.
    void CheckSystemObjects(ISession* session, _Connection* connection);

    // The user's password check and data at login (one implementation for both dialects).

    // 0 when the password fits the user's row of VTL_USER (or skip is set and the row exists),
    // else -1. A stored plain-text password is replaced by its cipher text; a stored cipher text
    // that cannot be deciphered fails the login (logged, never rewritten). Never throws.
    int CheckPassword(ISession* session, _Connection* connection, BSTR userId, BSTR password,
                      bool skip);
    // Publishes the user's and the groups' columns as read-only session variables, with the full
    // name, the active group, ADDITIONAL_GROUPS and ALL_GROUPS. S_OK, or E_FAIL after a reported
    // database error (what was published stays).
    HRESULT SetUserDataFromDB(ISession* session, _Connection* connection);
    // E_FAIL (logged, 2047) when VALID_UNTIL_USER, or without it VALID_UNTIL_GROUP, lies before
    // today; S_OK otherwise.
    HRESULT CheckAccountValidity(ISession* session);
    // Publishes "variable=" and the text of the column of the current row (dates as yyyymmdd,
    // other non-text values empty), or the default text when the column does not exist.
    void PublishUserColumn(ISession* session, _Recordset* rows, const char* variable, BSTR column,
                           const char* defaultText);
    // Stores the cipher text (blank: NULL) as the user's PASSWORD. S_OK, a COM error's result or
    // E_FAIL.
    HRESULT WriteUserPassword(ISession* session, _Connection* connection, const std::string& userId,
                              const std::string& cipherText);

    // Login settings from the session's ini file.

    // The database user and deciphered password of section _VTLUSR_: 1 when a user is
    // configured (the password is taken only when one is given), 0 otherwise.
    int ReadDBUserFromIni(ISession* session);
    // CONNECTSTRING of section CONNECT as the connect string and the name: 1 found; 0 missing
    // (the connect string is emptied).
    int ReadConnectString(ISession* session);

    // Command error variables of scripts: CMD_ERROR_NO "00000000" and the other three empty, or
    // the COM error's result ("%08lx"), message, source and description. Never throw.
    static void ClearCommandErrorVariables(ISession* session);
    static void SetCommandErrorVariables(ISession* session, const _com_error& error);

    // Appends the primary-key column names of the table (in key order, separated by ",") to
    // names, read on a connection of its own opened from the entry's connect string. A null
    // catalog or schema restricts nothing. S_OK when a column was found, else E_FAIL (names
    // unchanged); a failing open is thrown as a long.
    HRESULT ReadPrimaryKeyNames(CComBSTR& names, const char* catalog, const char* schema,
                                const char* table);

    // Reads RELATIONSHIP_TYPE on the connection into a new terminated array of entries (two per
    // row of two different entity types, one per row of one type). True when the whole table was
    // read; false after a COM error, with entries null. Rows added while it reads are left out.
    bool ReadRelationshipTypes(_Connection* connection, RelationshipTypeArray& entries);

    // Change journal.

    // Hands the DML_LOG rows after the last journal ID, in ID order, to the session's DBDataSync
    // and moves the last journal ID along, for about one second at most (the rest waits for the
    // next run). Holds the journal lock for the whole run, reads on a connection of its own from
    // the connect string. S_OK (also at once when the DML objects are missing), or E_FAIL after
    // a reported error (rows handled before it stay handled) or without a session.
    HRESULT DBDataSyncAll(ISession* session);
    // Journals a folder reset of the base table (action 4, key " ") through the dialect's
    // WriteDMLLog on the calling handle: 0, or -1 when the row could not be written.
    int LogResetFolders(CVantrelConnection* caller, const std::string& baseTable);

    // Members.

    void SetProviderKind(int kind) { m_providerKind = kind; }
    int GetProviderKind() const { return m_providerKind; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetConnectString(const CComBSTR& connectString) { m_connectString = connectString; }
    const CComBSTR& GetConnectString() const { return m_connectString; }
    // The connect string that connects open with, made from the entry's connect string and its
    // provider kind (CVantrelConnection::ConnectADO) and kept with what it was made from: null
    // when none is kept or the connect string or provider kind has changed since.
    const CComBSTR* GetOpeningConnectString() const;
    const CComBSTR& KeepOpeningConnectString(const CComBSTR& opening);
    void SetDBUser(const std::string& user) { m_dbUser = user; }
    const std::string& GetDBUser() const { return m_dbUser; }
    // The plain database password; never written to a log, a trace or a session variable.
    void SetDBPassword(const std::string& password) { m_dbPassword = password; }
    const std::string& GetDBPassword() const { return m_dbPassword; }
    // The reason of the last failed connect (never holding a password).
    std::string GetLastErrorText() const { return m_lastErrorText; }
    void SetLastErrorText(const std::string& text) { m_lastErrorText = text; }
    const std::string& GetSchemaOwnerText() const { return m_schemaOwner; }
    void SetSchemaOwnerText(const std::string& owner) { m_schemaOwner = owner; }
    const std::string& GetCurrentCatalog() const { return m_currentCatalog; }
    void SetCurrentCatalog(const std::string& catalog) { m_currentCatalog = catalog; }
    // The server's version text ("DBMS Version") seen at login.
    const std::string& GetServerVersion() const { return m_serverVersion; }
    void SetServerVersion(const std::string& version) { m_serverVersion = version; }
    int GetLastJournalID() const { return m_lastJournalID; }
    void SetLastJournalID(int id) { m_lastJournalID = id; }
    int GetKeyObjectsFlag() const { return m_keyObjectsPresent; }
    int GetDMLObjectsFlag() const { return m_dmlObjectsPresent; }
    int GetCreateKeyProcFlag() const { return m_createKeyProcPresent; }
    int GetKeygenVincProcFlag() const { return m_keygenVincProcPresent; }

    // The password cipher of the system: cipherPwd and decipherPwd with the same arguments.
    static int CipherPwd(const char* text, int length, char* buffer, int size);
    static int DecipherPwd(const char* text, int length, char* buffer, int size);
    // A new text with every single quote doubled, for use inside an SQL string literal.
    static CComBSTR ReplaceSingleQuotes(BSTR text);

protected:
    // The runs the dialects share; each dialect gives its own statement texts and keywords.

    // ObjectExists with the dialect's catalogue query: 1 when the query gives a row; 0 when it
    // gives none; -1 when it fails (a COM error is reported through the session, code 2115).
    int QueryFindsRow(ISession* session, _Connection* connection, const std::string& statement);
    // DBDataSyncGetLastID with the dialect's statement that deletes the old journal rows.
    HRESULT ReadLastJournalID(ISession* session, _Connection* connection,
                              const char* purgeStatement);
    // WriteDMLLog with the dialect's INSERT text up to the opening quote of the base table.
    HRESULT InsertJournalRow(CVantrelConnection* caller, const char* insertHead, BSTR baseTable,
                             int action, BSTR key);
    // GetConnectedClientCount with the dialect's counting query.
    int CountConnectedClients(CVantrelConnection* caller, const std::string& statement);

    // What the dialects' ExecuteSQLCommand differ in: the flags of the token stream over the
    // command, the words a statement begins with, the text a procedure call runs as (the stream
    // stands on the token after the name), and whether a failure other than a COM error is
    // traced.
    struct ScriptCommandDialect {
        unsigned tokenFlags;
        bool (*isStatementKeyword)(const std::string& word);
        std::string (*callText)(const CRemoteDBUtils& name, QEL_TOKEN& stream);
        bool traceFailure;
    };
    HRESULT RunScriptCommand(CVantrelConnection* caller, BSTR command,
                             const ScriptCommandDialect& dialect);

private:
    int m_providerKind = 0;
    std::string m_name;
    CComBSTR m_connectString;
    // The kept opening connect string, the connect string and provider kind it was made from.
    CComBSTR m_openingConnectString;
    std::u16string m_openingMadeFrom;
    int m_openingProviderKind = 0;
    int m_keyObjectsPresent = 0;
    int m_dmlObjectsPresent = 0;
    int m_createKeyProcPresent = 0;
    int m_keygenVincProcPresent = 0;
    int m_lastJournalID = -1;
    std::string m_lastErrorText;
    CRITICAL_SECTION m_journalLock;
    std::string m_dbUser;
    std::string m_dbPassword;
    std::string m_currentCatalog;
    std::string m_schemaOwner;
    std::string m_serverVersion;
};
