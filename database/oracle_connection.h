#pragma once
// COracleConnection, the connection entry of the Oracle dialect (providers OraOLEDB.Oracle and
// MSDAORA): the dialect operations in Oracle SQL, its constant text fragments and its statement
// keywords, which live for the whole process and are only read. No state of its own; see
// CConnectionBase for ownership and threads.

#include "database/connection_base.h"

#include <string>

class COracleConnection : public CConnectionBase {
public:
    CComBSTR GetRightsBitCondition(int bit) override;
    void AppendQueryHint(CComBSTR& statement) override;
    int ObjectExists(ISession* session, _Connection* connection, const std::string& name,
                     int kind) override;
    HRESULT DBDataSyncGetLastID(ISession* session, _Connection* connection) override;
    // Replaces text by a whole CREATE VIEW text joined from the dictionary's column list and
    // stored query; E_FAIL, text unchanged, for a view the dictionary does not list.
    HRESULT GetViewDefinitionText(CVantrelConnection* caller, const std::string& view,
                                  std::string& text) override;
    HRESULT get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                const std::string& table) override;
    // Throws E_INVALIDARG (as a COM error) for a date text of fewer than four characters.
    HRESULT GetDateLiteral(CComBSTR& date) override;
    [[nodiscard]] double GetNewQELKEY(CVantrelConnection* caller, BSTR owner) override;
    short GetSessionID(ISession* session, _Connection* connection) override;
    int GetConnectedClientCount(CVantrelConnection* caller) override;
    // Runs ALTER USER ... IDENTIFIED BY ...; E_INVALIDARG, nothing sent, when the user or the new
    // password is empty or holds a character other than a letter, a digit, "_", "$" or "#".
    HRESULT SetDBUserPassword(CVantrelConnection* caller, const std::string& file,
                              const std::string& dbUser, const std::string& oldPassword,
                              const std::string& newPassword) override;
    // Oracle has no staging table: E_FAIL, nothing done.
    HRESULT RecordDMLTemp(CVantrelConnection* caller, BSTR baseTable, BSTR keyWhere, BSTR statement,
                          int action, int spid) override;
    HRESULT WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action, BSTR key) override;
    int MapNativeError(int nativeError) override;
    const CComBSTR& GetNullFunction() override;
    const CComBSTR& GetDateCondition(bool today) override;
    const CComBSTR& GetLengthFunction() override;
    CComBSTR& GetLikeCondition(CComBSTR& text) override;
    HRESULT ExecuteStoredProc(CVantrelConnection* caller, BSTR callText, CComBSTR& result) override;
    HRESULT ExecRecursiveCheckProc(CVantrelConnection* caller, BSTR callText,
                                   CComBSTR& result) override;
    int ConvertLineBreaks(CComBSTR& text) override;
    // A text that does not begin with a statement keyword (or names an owner) runs as
    // "CALL name(arguments)".
    HRESULT ExecuteSQLCommand(CVantrelConnection* caller, BSTR command) override;
    void GetSchemaOwner(std::string& owner) override;
    int GetBulkImportScript(CImportCommand& command) override;
    std::string GetBitAndExpression(const std::string& a, const std::string& b,
                                    const std::string& c) override;
    // Runs the list in one transaction on the caller's ADO connection, with a DML_LOG row per
    // statement: S_OK committed; 50002 when an update hit no row, or E_FAIL, rolled back. A
    // provider error while beginning the transaction is raised as a COM error.
    [[nodiscard]] HRESULT ExecuteStmtList(CVantrelConnection* caller,
                                          const CDMLStmtList& list) override;

    // 1 when the word, upper-cased, is one of the words an Oracle statement begins with (as
    // opposed to a procedure name), else 0.
    static int IsStatementKeyword(const std::string& word);
};
