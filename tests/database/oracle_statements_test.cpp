#include "database/oracle_connection.h"

#include "database/dml_stmt_list.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::B;
using testsupport::ReadFile;

std::u16string U(const std::string& text) {
    return platform::com::AnsiToWide(text);
}

CDMLStmtItem Item(const std::string& table, const std::string& key, const std::string& statement,
                  int kind) {
    return CDMLStmtItem(U(table), U(key), U(statement), kind);
}

std::string Join(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "|") + text;
    return joined;
}

// The code's entries in the error logs.
int Reported(int code) {
    return dbtest::LinesWithCode("errlog.err", code) + dbtest::LinesWithCode("dw_error.err", code);
}

// A session whose default connection is an entry of the Oracle dialect on a fresh Oracle
// database, with a handle on it and a table of documents.
class OracleStatementsTest : public dbtest::ConnectedSession {
protected:
    OracleStatementsTest() : ConnectedSession(true) {}
    void SetUp() override {
        ConnectedSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(dynamic_cast<COracleConnection*>(m_entry), nullptr);
        Run("CREATE TABLE DOC_LIST (QELKEY numeric(15,5) PRIMARY KEY, NAME varchar(40))");
    }
    // The first column of every row as texts, joined by "|".
    std::string Column(const std::string& query) {
        std::vector<std::string> rows;
        _RecordsetPtr records = Connection()->Execute(B(query), nullptr, adCmdText);
        for (; !records->GetEOF(); records->MoveNext()) {
            CComVariant value = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
            value.ChangeType(VT_BSTR);
            rows.push_back(value.vt == VT_BSTR ? platform::com::BstrToAnsi(value.bstrVal)
                                               : "(null)");
        }
        return Join(rows);
    }
    // The notifications queued from the index on, as "table/action/key", joined by "|".
    std::string QueuedFrom(size_t from) {
        const std::vector<DBDataSyncRequest> all = m_session->GetQueuedDBDataSync();
        std::vector<std::string> notes;
        for (size_t i = from; i < all.size(); ++i)
            notes.push_back(all[i].baseTable + "/" + std::to_string(all[i].action) + "/" +
                            all[i].keyWhere);
        return Join(notes);
    }
    std::string Variable(const char* name) {
        return m_session->GetEnvironment().get(name).value_or("(unset)");
    }
};

TEST_F(OracleStatementsTest, EmptyListBeginsNoTransaction) {
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(m_handle->ExecuteStmtList(list), S_OK);
    EXPECT_EQ(Connection()->BeginTrans(), 1) << "no transaction left open";
    Connection()->RollbackTrans();
    EXPECT_EQ(Column("SELECT COUNT(*) FROM DML_LOG"), "0");
}

TEST_F(OracleStatementsTest, ListRunsAsOneUnitWithAJournalRowPerStatement) {
    setenv("VANTREL_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    CDMLStmtList list(CDMLStmtItem::kInsert);
    for (int i = 1; i <= 11; ++i)
        list.Append(Item("DOC_LIST", "QELKEY=" + std::to_string(i) + ".00000",
                         "INSERT INTO DOC_LIST (QELKEY, NAME) VALUES (" + std::to_string(i) +
                             ", 'doc " + std::to_string(i) + "')",
                         CDMLStmtItem::kInsert));
    list.Append(Item("DOC_LIST", "QELKEY=1.00000",
                     "UPDATE DOC_LIST SET NAME = 'it''s' WHERE QELKEY = 1 AND NAME = 'doc 1'",
                     CDMLStmtItem::kUpdate));
    EXPECT_EQ(m_handle->ExecuteStmtList(list), S_OK);
    const std::string debug = testing::internal::GetCapturedStderr();
    unsetenv("VANTREL_DEBUG_OUTPUT");

    EXPECT_EQ(Column("SELECT COUNT(*) FROM DOC_LIST"), "11");
    EXPECT_EQ(Column("SELECT NAME FROM DOC_LIST WHERE QELKEY = 1"), "it's");
    EXPECT_EQ(Column("SELECT COUNT(*) FROM DML_LOG WHERE ACTION = 'INSERT'"), "11");
    EXPECT_EQ(Column("SELECT BASE_KEY FROM DML_LOG WHERE ACTION = 'UPDATE'"), "QELKEY=1.00000");
    EXPECT_EQ(m_session->GetQueuedDBDataSync().size(), 12u);
    EXPECT_NE(debug.find("\n0.item:\tINSERT INTO DOC_LIST"), std::string::npos);
    EXPECT_NE(debug.find("\n11.item:\tUPDATE DOC_LIST SET NAME = 'it''s' WHERE QELKEY = 1 AND "
                         "NAME = 'doc 1'\n\tDOC_LIST\n\tQELKEY=1.00000"),
              std::string::npos)
        << "the item number as a number";
}

TEST_F(OracleStatementsTest, FailingItemRollsBackTheWholeList) {
    Run("INSERT INTO DOC_LIST (QELKEY, NAME) VALUES (5, 'there')");
    struct Case {
        const char* label;
        const char* second;
        int kind;
        HRESULT result;
        int mapped; // by the dialect's error table
    };
    const Case kCases[] = {
        {"duplicate key", "INSERT INTO DOC_LIST (QELKEY, NAME) VALUES (5, 'again')",
         CDMLStmtItem::kInsert, E_FAIL, -1},
        {"lost update", "UPDATE DOC_LIST SET NAME = 'x' WHERE QELKEY = 5 AND NAME = 'changed'",
         CDMLStmtItem::kUpdate, 50002, 301},
        {"syntax", "UPDATE DOC_LIST SET WHERE", CDMLStmtItem::kUpdate, E_FAIL, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const size_t queuedBefore = m_session->GetQueuedDBDataSync().size();
        CDMLStmtList list(CDMLStmtItem::kInsert);
        list.Append(Item("DOC_LIST", "QELKEY=6.00000",
                         "INSERT INTO DOC_LIST (QELKEY, NAME) VALUES (6, 'new')",
                         CDMLStmtItem::kInsert));
        list.Append(Item("DOC_LIST", "QELKEY=5.00000", c.second, c.kind));
        list.Append(Item("DOC_LIST", "QELKEY=7.00000",
                         "INSERT INTO DOC_LIST (QELKEY, NAME) VALUES (7, 'never')",
                         CDMLStmtItem::kInsert));
        const HRESULT result = m_handle->ExecuteStmtList(list);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_handle->MapNativeError(result), c.mapped);
        EXPECT_EQ(Column("SELECT QELKEY FROM DOC_LIST ORDER BY QELKEY"), "5");
        EXPECT_EQ(Column("SELECT COUNT(*) FROM DML_LOG"), "0") << "journal rows rolled back";
        EXPECT_EQ(QueuedFrom(queuedBefore), "DOC_LIST/2/QELKEY=6.00000")
            << "the first item's notification stays queued";
    }
    EXPECT_EQ(Reported(2071), 2) << "the two server errors";
    EXPECT_EQ(Connection()->BeginTrans(), 1) << "no transaction left open";
    Connection()->RollbackTrans();
}

TEST_F(OracleStatementsTest, OnlyUpdatesMustHitARow) {
    CDMLStmtList list(CDMLStmtItem::kDelete);
    list.Append(Item("DOC_LIST", "QELKEY=9.00000", "DELETE FROM DOC_LIST WHERE QELKEY = 9",
                     CDMLStmtItem::kDelete));
    list.Append(Item("DOC_LIST", "QELKEY=9.00000",
                     "INSERT INTO DOC_LIST (QELKEY, NAME) SELECT QELKEY, NAME FROM DOC_LIST "
                     "WHERE 1 = 0",
                     CDMLStmtItem::kInsert));
    EXPECT_EQ(m_handle->ExecuteStmtList(list), S_OK);
    EXPECT_EQ(Column("SELECT ACTION FROM DML_LOG ORDER BY ID"), "DELETE|INSERT");
}

TEST_F(OracleStatementsTest, CrcListItemsAlsoNotifyTheirCrossReferences) {
    Run("CREATE TABLE CRCLIST (QELKEY numeric(15,5), CLASSCRC_QELKEY numeric(15,5))");
    const std::string key = "QELKEY=12.00000 AND CLASSCRC_QELKEY=7.00000";
    const std::string insert = "INSERT INTO CRCLIST (QELKEY, CLASSCRC_QELKEY) VALUES (12, 7)";
    struct Case {
        const char* table;
        std::string key;
        const char* queued;
    };
    const Case kCases[] = {
        {"CRCLIST", key,
         "CRCLIST/2/QELKEY=12.00000 AND CLASSCRC_QELKEY=7.00000|XREFCRCLIST/2/QELKEY=12.00000"},
        {"crclist", key, "crclist/2/QELKEY=12.00000 AND CLASSCRC_QELKEY=7.00000"},
        {"CRCLIST", "QELKEY=12.00000", "CRCLIST/2/QELKEY=12.00000"},
        {"CRCLIST", " ", "CRCLIST/2/ "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.key);
        const size_t before = m_session->GetQueuedDBDataSync().size();
        CDMLStmtList list(CDMLStmtItem::kInsert);
        list.Append(Item(c.table, c.key, insert, CDMLStmtItem::kInsert));
        EXPECT_EQ(m_handle->ExecuteStmtList(list), S_OK);
        EXPECT_EQ(QueuedFrom(before), c.queued);
    }
}

TEST_F(OracleStatementsTest, NoStagingTable) {
    COracleConnection entry;
    EXPECT_EQ(entry.RecordDMLTemp(m_handle.get(), B("DOC_LIST"), B("QELKEY=1"),
                                  B("DELETE FROM DOC_LIST"), 1, 1),
              E_FAIL);
}

TEST_F(OracleStatementsTest, CommandsNotBeginningWithAKeywordRunAsCalls) {
    const std::string user = m_entry->GetDBUser();
    Trace(0x1);
    struct Case {
        std::string command;
        const char* call; // the call text traced; empty for a statement that runs unchanged
        HRESULT result;
    };
    const Case kCases[] = {
        {"select * from DOC_LIST", "", S_OK},
        {"CALL qel_purge_vuv('/a/b', '1')", "", S_OK},
        {"qel_purge_vuv '/a/b', '1'", "CALL qel_purge_vuv('/a/b', '1')", S_OK},
        {"qel_purge_vuv('/a,b)', '1')", "CALL qel_purge_vuv('/a,b)', '1')", S_OK},
        {user + ".qel_purge_vuv('/a', '1')", nullptr, S_OK},
        {"MERGE INTO DOC_LIST d USING DUAL ON (1 = 1)",
         "CALL MERGE(INTO DOC_LIST d USING DUAL ON (1 = 1))", E_FAIL},
        {"LOG_EVENT", "CALL LOG_EVENT()", E_FAIL},
        {"LOG_EVENT(1", "CALL LOG_EVENT", E_FAIL},
    };
    int failures = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        const std::string call = c.call ? c.call : "CALL " + c.command;
        const size_t traced = ReadFile("dbms_log.txt").size();
        EXPECT_EQ(m_handle->ExecuteSQLCommand(B(c.command)), c.result);
        EXPECT_EQ(Variable("CMD_ERROR_NO"), "00000000");
        const std::string trace = ReadFile("dbms_log.txt").substr(traced);
        const size_t at = trace.find("Trying to execute SQL Command:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(trace.find(c.command + "\r\n", at), std::string::npos);
        EXPECT_NE(trace.find(" : " + call + (call.empty() ? "" : "\r\n"), at), std::string::npos)
            << trace;
        EXPECT_NE(trace.find(c.result == S_OK ? "SQL Command succeeded" : "SQL Command failed"),
                  std::string::npos);
        if (FAILED(c.result))
            ++failures;
    }
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 2065), failures);
    EXPECT_NE(ReadFile("errlog.err")
                  .find("Unhandled Exception in CConnectionBase::ExecuteSQLCommand(\"MERGE INTO"),
              std::string::npos);
    EXPECT_GE(Reported(2400), failures) << "the handle reports what the server refused";
}

// Parts 1 > 2 > 3 linked by the relationship PART.
class OracleFunctionsTest : public OracleStatementsTest {
protected:
    void SetUp() override {
        OracleStatementsTest::SetUp();
        for (int key = 1; key <= 3; ++key)
            Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (" + std::to_string(key) +
                ", 'PART', 'part " + std::to_string(key) + "')");
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (11, 1, 2, 'PART', '10', 2)");
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, NUMBER1) VALUES (12, 2, 3, 'PART', '20', 3)");
    }
};

TEST_F(OracleFunctionsTest, PartFunctionsTakeANumberAndAnInteger) {
    struct Case {
        const char* call;
        const char* parts; // the parts stored under the answer
    };
    const Case kCases[] = {
        {"qel_part_structstl(x, 1, 0)", "2|3"}, {" qel_part_structstl ( , 1.0 , 1 )", "2"},
        {"QEL_PART_STRUCTSTL(x, 2, 0)", "3"},   {"qel_part_sumstl(x, 1, 0)", "2|3"},
        {"qel_part_structstl(x, 2,5, 0)", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        CComBSTR result(u"before");
        EXPECT_EQ(m_handle->ExecuteStoredProc(B(c.call), result), S_OK);
        const std::string id = result.ToAnsi();
        EXPECT_NE(id, "before");
        EXPECT_EQ(Column("SELECT QELKEY FROM STL_TMP WHERE TEMP_ID = '" + id + "' ORDER BY SORTNR"),
                  c.parts);
    }
    // Without "(", an unknown function, and a function without a second value parameter.
    for (const char* refused :
         {"qel_part_structstl", "qel_part_unknown(x, 1, 0)", "qel_generate_qelkey(x, 1, 2)"}) {
        SCOPED_TRACE(refused);
        CComBSTR result(u"before");
        EXPECT_EQ(m_handle->ExecuteStoredProc(B(refused), result), E_FAIL);
        EXPECT_EQ(result.ToAnsi(), "before");
    }
    EXPECT_NE(ReadFile("errlog.err").find("Internal Error, OracleConnection/get_Item! 1182"),
              std::string::npos);
    EXPECT_GE(Reported(2094), 3);
}

TEST_F(OracleFunctionsTest, RecursionCheckFillsTheParametersByTheirTypes) {
    struct Case {
        const char* call;
        const char* answer;
    };
    // Linking a part below one of its own descendants makes it its own ancestor.
    const Case kCases[] = {
        {"qel_recursive_check521( , 1, 3, PART, 30, 0)", "2"},
        {"qel_recursive_check521(x, 3, 2, PART, 20, 0)", "1"},
        {"qel_recursive_check521(x, 3, 1, PART, 30, 0)", "0"},
        {"qel_recursive_check521(x, 1, 3)", "2"},
        {"qel_recursive_check521(x, 2, 3, PART)", "2"},
        {"qel_recursive_check521(x, 3, 2, OTHER, 20, 0)", "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        CComBSTR result(u"before");
        EXPECT_EQ(m_handle->ExecRecursiveCheckProc(B(c.call), result), S_OK);
        EXPECT_EQ(result.ToAnsi(), c.answer);
    }
    struct Failure {
        const char* call;
        const char* logged;
    };
    const std::string user = m_entry->GetDBUser();
    const Failure kFailures[] = {
        {"qel_recursive_check999(x, 1, 2)",
         "Last Action: Get Ado-Command-Paramter for %s.qel_recursive_check999"},
        {"qel_part_structstl(x, 1, 2)", "Internal Error, see Line: 1364"},
        {"qel_part_structstl(x, 1, 2)",
         "Last Action: Inserting Ado-Command-Paramter for %s.qel_part_structstl"},
    };
    for (const Failure& f : kFailures) {
        SCOPED_TRACE(f.call);
        CComBSTR result(u"before");
        EXPECT_EQ(m_handle->ExecRecursiveCheckProc(B(f.call), result), E_FAIL);
        EXPECT_EQ(result.ToAnsi(), "before");
        std::string logged = f.logged;
        if (const size_t at = logged.find("%s"); at != std::string::npos)
            logged.replace(at, 2, user);
        EXPECT_NE(ReadFile("errlog.err").find(logged), std::string::npos) << logged;
    }
}

// The integer parameter of the part functions and of the recursion check reads a number of 32
// bits as atoi reads it; a longer one refuses the call with its reason, as on every dialect.
TEST_F(OracleFunctionsTest, AnIntegerParameterBeyond32BitsIsRefused) {
    struct Case {
        const char* value;
        HRESULT result;
    };
    const Case kCases[] = {
        {"2147483647", S_OK},
        {"-2147483648", S_OK},
        {"0 x", S_OK},
        {"2147483648", E_FAIL},
        {"-2147483649", E_FAIL},
        {"4294967297", E_FAIL},
        {"99999999999999999999", E_FAIL},
        {"-99999999999999999999", E_FAIL},
    };
    for (const Case& c : kCases) {
        const std::string value = c.value;
        for (const std::string& call :
             {"qel_part_structstl(x, 1, " + value + ")",
              "qel_recursive_check521(x, 3, 1, PART, 30, " + value + ")"}) {
            SCOPED_TRACE(call);
            CComBSTR result(u"before");
            EXPECT_EQ(call.find("recursive") != std::string::npos
                          ? m_handle->ExecRecursiveCheckProc(B(call), result)
                          : m_handle->ExecuteStoredProc(B(call), result),
                      c.result);
            if (c.result == S_OK)
                continue;
            EXPECT_EQ(result.ToAnsi(), "before");
            EXPECT_NE((ReadFile("errlog.err") + ReadFile("dw_error.err"))
                          .find("The value \"" + value + "\" of the integer parameter "),
                      std::string::npos);
        }
    }
}

} // namespace
