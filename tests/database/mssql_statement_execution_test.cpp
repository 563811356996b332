/*
 * Runs statement lists and single SQL commands against a connected session and checks what reaches
 * the server. ExecuteStmtList stages the items in DML_TEMP under the session number and queues
 * notifications on the session; qel_dml_exec then runs the staged rows as one unit, with a journal
 * row in DML_LOG for each statement that took effect. An entry accepts a list only after its
 * first-use checks have found the staging objects. ExecuteSQLCommand takes either a plain
 * statement or a procedure call, which it rewrites.
 */
#include "database/mssql_connection.h"

#include "database/dml_stmt_list.h"
#include "platform/ado/recordset.h"
#include "session_on_database.h"
#include "support/test_args_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

// An MS SQL entry that records what it stages and how often it asks for the session number.
class RecordingConnection : public CMSSqlConnection {
public:
    short GetSessionID(ISession* session, _Connection* connection) override {
        ++sessionIdCalls;
        // The number is kept as well as returned, so a test can compare it with the one written to
        // the staged rows.
        return spid = CMSSqlConnection::GetSessionID(session, connection);
    }
    HRESULT RecordDMLTemp(CVantrelConnection* caller, BSTR baseTable, BSTR keyWhere, BSTR statement,
                          int action, int spid) override {
        // The parameter spid hides the member of the same name, so the staged text holds the
        // number that was passed in. It is recorded before the real call, whatever that call
        // returns.
        staged.push_back(CComBSTR(baseTable).ToAnsi() + "|" + CComBSTR(keyWhere).ToAnsi() + "|" +
                         CComBSTR(statement).ToAnsi() + "|" + std::to_string(action) + "|" +
                         std::to_string(spid));
        return CMSSqlConnection::RecordDMLTemp(caller, baseTable, keyWhere, statement, action,
                                               spid);
    }
    int sessionIdCalls = 0;
    short spid = -1;
    std::vector<std::string> staged;
};

CDMLStmtItem Item(const std::u16string& table, const std::u16string& key,
                  const std::u16string& statement, int kind) {
    return CDMLStmtItem(table, key, statement, kind);
}

class MSSqlStatementExecutionTest : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so this one has to
        // look for the failure itself before using the connection.
        ASSERT_FALSE(HasFatalFailure());
        testsupport::RegisterTestArgs(0);
        Run("CREATE TABLE DOCS (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
        Run("INSERT INTO DOCS (QELKEY, NAME) VALUES (1, 'a')");
        Run(testsupport::kDeclareTestArgs);
        // This entry is created by the fixture, so its checks have to be run here; without them
        // ExecuteStmtList would return E_FAIL.
        m_recording.CheckSystemObjects(m_session.p, Connection());
    }
    std::string Single(const std::string& query) { return dbtest::ValueText(Connection(), query); }
    // Joins the journal in ID order, one "ACTION TABLE KEY;" group per row, such as "UPDATE DOCS
    // QELKEY=1;".
    std::string Journal() {
        std::string journal;
        _RecordsetPtr rows = Connection()->Execute(
            B("SELECT ACTION, BASETABLE, BASE_KEY FROM DML_LOG ORDER BY ID"), nullptr, adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext()) {
            for (long i = 0; i < 3; ++i) {
                CComVariant value = rows->GetFields()->GetItem(CComVariant(i))->GetValue();
                // bstrVal may be read only when the variant holds a string, so any other column
                // type is converted first.
                value.ChangeType(VT_BSTR);
                journal += CComBSTR(value.bstrVal).ToAnsi() + (i < 2 ? " " : ";");
            }
        }
        return journal;
    }
    RecordingConnection m_recording;
};

TEST_F(MSSqlStatementExecutionTest, EmptyListOrMissingStagingObjectsSendNothing) {
    CDMLStmtList empty(CDMLStmtItem::kUpdate);
    // An empty list counts as success and returns before the session number is asked for.
    EXPECT_EQ(m_recording.ExecuteStmtList(m_handle.get(), empty), 0);
    EXPECT_EQ(m_recording.sessionIdCalls, 0);

    RecordingConnection without; // its first-use checks never ran
    CDMLStmtList list(CDMLStmtItem::kUpdate);
    list.Append(Item(u"DOCS", u"QELKEY=1", u"UPDATE DOCS SET NAME='b' WHERE QELKEY=1",
                     CDMLStmtItem::kUpdate));
    EXPECT_EQ(without.ExecuteStmtList(m_handle.get(), list), E_FAIL);
    EXPECT_TRUE(without.staged.empty());
    // The refusal comes before anything is staged, run or queued, so both the row and the queue
    // are untouched.
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=1"), "a");
    EXPECT_TRUE(m_session->GetQueuedDBDataSync().empty());
}

TEST_F(MSSqlStatementExecutionTest, ListIsStagedRunAndJournaledAsOne) {
    CDMLStmtList list(CDMLStmtItem::kUpdate);
    // The double blanks after WHERE and VALUES are part of the text and must arrive in the staging
    // row unchanged.
    list.Append(Item(u"DOCS", u"QELKEY=1", u"UPDATE DOCS SET NAME='b' WHERE  NAME='a' AND QELKEY=1",
                     CDMLStmtItem::kUpdate));
    list.Append(Item(u"DOCS", u"QELKEY=2", u"INSERT INTO DOCS (QELKEY,NAME) VALUES  (2,'it''s')",
                     CDMLStmtItem::kInsert));
    ASSERT_EQ(m_recording.ExecuteStmtList(m_handle.get(), list), 0);

    const std::string spid = std::to_string(m_recording.spid);
    // The member starts at -1, so a value of 1 or more shows that the session number was really
    // fetched.
    ASSERT_GE(m_recording.spid, 1);
    // The fields are table, key, statement, action and session number; an update is staged as
    // action 3 and an insert as 2.
    EXPECT_EQ(m_recording.staged,
              (std::vector<std::string>{
                  "DOCS|QELKEY=1|UPDATE DOCS SET NAME='b' WHERE  NAME='a' AND QELKEY=1|3|" + spid,
                  "DOCS|QELKEY=2|INSERT INTO DOCS (QELKEY,NAME) VALUES  (2,'it''s')|2|" + spid}));
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=1"), "b");
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=2"), "it's");
    EXPECT_EQ(Journal(), "UPDATE DOCS QELKEY=1;INSERT DOCS QELKEY=2;");
    // The staged rows are removed once the list has run, so they cannot be run again with a later
    // list.
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DML_TEMP"), "0");
    const std::vector<DBDataSyncRequest> queued = m_session->GetQueuedDBDataSync();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].baseTable + " " + std::to_string(queued[0].action) + " " +
                  queued[0].keyWhere,
              "DOCS 3 QELKEY=1");
    EXPECT_EQ(queued[1].keyWhere, "QELKEY=2");
}

TEST_F(MSSqlStatementExecutionTest, FailureGivesTheNativeNumberAndLeavesNothing) {
    struct Case {
        const char* name;
        const char16_t* second;
        int kind;
        int native;
        int code; // of MapNativeError
    };
    // SetUp has inserted key 1 with the name 'a'. The first case therefore repeats a key, the
    // second updates no row because the name is not 'changed', and the third is a syntax error.
    // Its 102 is the server's own number, not the mapped code 102, and has no mapping, hence -1.
    const Case kCases[] = {
        {"duplicate key", u"INSERT INTO DOCS (QELKEY,NAME) VALUES  (1,'x')", CDMLStmtItem::kInsert,
         2627, 104},
        {"lost update", u"UPDATE DOCS SET NAME='c' WHERE  NAME='changed' AND QELKEY=1",
         CDMLStmtItem::kUpdate, 50002, 301},
        {"empty insert", u"INSERT INTO DOCS () VALUES  ()", CDMLStmtItem::kInsert, 102, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDMLStmtList list(CDMLStmtItem::kInsert);
        // This insert is valid by itself. The single row counted below shows that it is undone
        // when the second statement fails.
        list.Append(Item(u"DOCS", u"QELKEY=3", u"INSERT INTO DOCS (QELKEY,NAME) VALUES  (3,'n')",
                         CDMLStmtItem::kInsert));
        list.Append(Item(u"DOCS", u"QELKEY=1", c.second, c.kind));
        // The native number is returned as a positive HRESULT, which SUCCEEDED would take for
        // success; a caller has to compare the result with 0.
        const HRESULT result = m_recording.ExecuteStmtList(m_handle.get(), list);
        EXPECT_EQ(result, c.native);
        EXPECT_EQ(m_handle->MapNativeError(result), c.code);
        EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS"), "1");
        EXPECT_EQ(Journal(), "");
        EXPECT_EQ(Single("SELECT COUNT(*) FROM DML_TEMP"), "0");
    }
    // The notifications were queued before the server ran the lists and stay queued.
    EXPECT_EQ(m_session->GetQueuedDBDataSync().size(), 6u);
}

TEST_F(MSSqlStatementExecutionTest, CrcListItemAlsoNotifiesItsCrossReferences) {
    // The table stays empty, so both deletes match no row and the list still succeeds, unlike an
    // update that finds no row.
    Run("CREATE TABLE CRCLIST (QELKEY INT, CLASSCRC_QELKEY INT)");
    CDMLStmtList list(CDMLStmtItem::kDelete);
    list.Append(Item(u"CRCLIST", u"QELKEY=5 AND CLASSCRC_QELKEY=7",
                     u"DELETE FROM CRCLIST WHERE QELKEY=5 AND CLASSCRC_QELKEY=7",
                     CDMLStmtItem::kDelete));
    // The table name is compared with its case: this lower-case item has the same form of key but
    // brings no notification for XREFCRCLIST.
    list.Append(Item(u"crclist", u"QELKEY=6 AND CLASSCRC_QELKEY=7",
                     u"DELETE FROM CRCLIST WHERE QELKEY=6", CDMLStmtItem::kDelete));
    ASSERT_EQ(m_recording.ExecuteStmtList(m_handle.get(), list), 0);
    std::vector<std::string> texts;
    for (const DBDataSyncRequest& r : m_session->GetQueuedDBDataSync())
        texts.push_back(r.baseTable + " " + std::to_string(r.action) + " " + r.keyWhere);
    // The cross-reference notification follows directly after its item and keeps only the first
    // part of the key, QELKEY=5.
    EXPECT_EQ(texts, (std::vector<std::string>{"CRCLIST 1 QELKEY=5 AND CLASSCRC_QELKEY=7",
                                               "XREFCRCLIST 1 QELKEY=5",
                                               "crclist 1 QELKEY=6 AND CLASSCRC_QELKEY=7"}));
}

TEST_F(MSSqlStatementExecutionTest, TraceShowsLabelStagingTextAndOutcome) {
    Trace(1);
    CDMLStmtList list(7); // any other kind is labelled UPDATE
    // The item's kind is named separately from the list's: 9 is staged as DELETE while the list is
    // labelled UPDATE. The word does not affect what runs, as the changed name at the end shows.
    list.Append(Item(u"DOCS", u"QELKEY='1'", u"UPDATE DOCS SET NAME='it''s' WHERE QELKEY=1", 9));
    ASSERT_EQ(m_recording.ExecuteStmtList(m_handle.get(), list), 0);
    const std::string spid = std::to_string(m_recording.spid);
    const std::string trace = ReadFile("dbms_log.txt");
    // The statement is itself put into a literal, so each of its quotes is doubled once more and
    // it''s appears as it''''s. A semicolon is added to the end of the statement.
    for (const std::string& line :
         {std::string("UPDATE: delete from DML_Temp affected 0 Records"),
          "insert into DML_TEMP values ('UPDATE DOCS SET NAME=''it''''s'' WHERE QELKEY=1;'," +
              spid + ",'DELETE','DOCS','QELKEY=''1''');",
          std::string("Insert in DML_TEMP successfull"),
          "qel_dml_exec(" + spid + ",UPDATE) successfull, errorcode=0"}) {
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=1"), "it's");
}

TEST_F(MSSqlStatementExecutionTest, SqlCommandRunsStatementsAndProcedureCalls) {
    struct Case {
        const char* command;
        const char* runs; // the text run for a procedure call, empty for a statement
        const char* seen; // what the procedure saw
    };
    // A command starting with select or update runs as it stands. Anything else here is a
    // procedure call: the parentheses and the blanks after them go, so "dbo.test_args(1, 2)  "
    // runs as "dbo.test_args 1, 2". Without arguments the name keeps one blank behind it, and the
    // procedure sees "-" for each argument.
    const Case kCases[] = {
        {"select * from DOCS", "", ""},
        {"UPDATE DOCS set NAME = 'u' where QELKEY = 1", "", ""},
        {"dbo.test_args(1, 2)  ", "dbo.test_args 1, 2", "1|2"},
        {"test_args 'a', 5", "test_args 'a', 5", "a|5"},
        {"dbo.test_args", "dbo.test_args ", "-|-"},
        {"test_args()", "test_args ", "-|-"},
    };
    Trace(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        // The list of calls is shared by all cases, so it is emptied before each command.
        testsupport::TestArgsCalls().clear();
        EXPECT_EQ(m_handle->ExecuteSQLCommand(B(c.command)), S_OK);
        // For a plain statement the expected list is empty, which shows that the procedure was not
        // called.
        EXPECT_EQ(testsupport::TestArgsCalls(),
                  *c.seen ? std::vector<std::string>{c.seen} : std::vector<std::string>{});
        if (*c.runs) {
            // The line end is part of the search, so nothing may follow the arguments and the
            // blank after a bare name is checked too.
            EXPECT_NE(ReadFile("dbms_log.txt").find(std::string(c.runs) + "\r\n"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=1"), "u");
    EXPECT_NE(ReadFile("dbms_log.txt").find("SQL Command succeeded"), std::string::npos);
}

TEST_F(MSSqlStatementExecutionTest, RejectedCommandFailsWithClearedErrorVariables) {
    for (const char* command : {"select * from NO_SUCH_TABLE", "sales.update(1)"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(m_handle->ExecuteSQLCommand(B(command)), E_FAIL);
        // The variable is present and holds zeros even though the command failed; "(unset)" would
        // tell a missing variable apart from a cleared one.
        EXPECT_EQ(m_session->GetEnvironment().get("CMD_ERROR_NO").value_or("(unset)"), "00000000");
    }
    EXPECT_EQ(LinesWithCode("errlog.err", 2065), 2);
    // The log quotes the command as the caller gave it, with its parentheses, not the rewritten
    // call.
    EXPECT_NE(
        ReadFile("errlog.err")
            .find("Unhandled Exception in CConnectionBase::ExecuteSQLCommand(\"sales.update(1)\")"),
        std::string::npos);
}

} // namespace
