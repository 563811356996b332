#pragma once
// CMSSqlConnection, the connection entry of the MS SQL Server dialect (providers SQLOLEDB and
// SQLNCLI): the dialect operations in Transact-SQL and its constant text fragments, which live
// for the whole process and are only read. No state of its own; see CConnectionBase for
// ownership and threads.

#include "database/connection_base.h"

class CMSSqlConnection : public CConnectionBase {
public:
    CComBSTR GetRightsBitCondition(int bit) override;
    void AppendQueryHint(CComBSTR& statement) override;
    int ObjectExists(ISession* session, _Connection* connection, const std::string& name,
                     int kind) override;
    HRESULT DBDataSyncGetLastID(ISession* session, _Connection* connection) override;
    HRESULT GetViewDefinitionText(CVantrelConnection* caller, const std::string& view,
                                  std::string& text) override;
    HRESULT get_DBKeyFieldNames(CVantrelConnection* caller, CComBSTR& names,
                                const std::string& table) override;
    HRESULT GetDateLiteral(CComBSTR& date) override;
    [[nodiscard]] double GetNewQELKEY(CVantrelConnection* caller, BSTR owner) override;
    short GetSessionID(ISession* session, _Connection* connection) override;
    HRESULT RecordDMLTemp(CVantrelConnection* caller, BSTR baseTable, BSTR keyWhere, BSTR statement,
                          int action, int spid) override;
    int GetConnectedClientCount(CVantrelConnection* caller) override;
    // Runs sp_password with the passwords as bound parameters (never in a statement text).
    HRESULT SetDBUserPassword(CVantrelConnection* caller, const std::string& file,
                              const std::string& dbUser, const std::string& oldPassword,
                              const std::string& newPassword) override;
    HRESULT WriteDMLLog(CVantrelConnection* caller, BSTR baseTable, int action, BSTR key) override;
    int MapNativeError(int nativeError) override;
    const CComBSTR& GetNullFunction() override;
    const CComBSTR& GetDateCondition(bool today) override;
    const CComBSTR& GetLengthFunction() override;
    CComBSTR& GetLikeCondition(CComBSTR& text) override;
    int ConvertLineBreaks(CComBSTR& text) override;
    HRESULT ExecuteSQLCommand(CVantrelConnection* caller, BSTR command) override;
    void GetSchemaOwner(std::string& owner) override;
    int GetBulkImportScript(CImportCommand& command) override;
    std::string GetBitAndExpression(const std::string& a, const std::string& b,
                                    const std::string& c) override;
    // Stages the items in DML_TEMP and runs them with the server's procedure qel_dml_exec, which
    // commits them together or not at all.
    [[nodiscard]] HRESULT ExecuteStmtList(CVantrelConnection* caller,
                                          const CDMLStmtList& list) override;

    // Whether the word, upper-cased, is one of the 18 words a statement (as opposed to a
    // procedure call) begins with.
    static bool IsStatementKeyword(const std::string& word);

    // True when the server version text begins with "09.".
    bool IsVersion9() const;
};
