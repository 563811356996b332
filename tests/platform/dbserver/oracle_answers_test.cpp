// Oracle SQL run against the personality: the empty text, trailing blanks and values that do not
// fit their columns, each with the answer that the Oracle server gives.
#include "oracle_test_support.h"
#include "platform/dbserver/server_procedures.h"

namespace {

using namespace oracletest;
using platform::dbserver::ProcedureCall;
using platform::dbserver::SqlValue;

// test_text_kind(P_TEXT, P_KIND OUT): P_KIND is "null" for a NULL text, else "text".
int TextKind(ProcedureCall& call) {
    call.values[1] = SqlValue::Text(call.values[0].IsNull() ? "null" : "text");
    return 0;
}

class OracleAnswersTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
        Run(m_connection, "CREATE TABLE T (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(10), "
                          "REQ VARCHAR2(10) NOT NULL, AMOUNT NUMBER(5,2))");
        Run(m_connection, "INSERT INTO T VALUES (1, 'Zeta ', 'x', 1.5)");
        Run(m_connection, "INSERT INTO T VALUES (2, 'Zeta', 'y', NULL)");
        Run(m_connection, "INSERT INTO T VALUES (3, '', 'z', NULL)");
        Command(m_connection, "INSERT INTO T VALUES (4, ?, 'w', NULL)", "");
    }

    // Runs a statement with one bound text; its first column of every row.
    static std::vector<std::string> Command(_ConnectionPtr& connection,
                                            const std::string& statement, const std::string& text) {
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutRefActiveConnection(connection);
        command->PutCommandText(B(statement));
        command->GetParameters()->Append(command->CreateParameter(B("p"), adVarChar, adParamInput,
                                                                  20, CComVariant(B(text).m_str)));
        _RecordsetPtr rs = command->Execute(nullptr, nullptr, adCmdText);
        std::vector<std::string> rows;
        if (rs->GetState() == adStateClosed)
            return rows;
        for (; !rs->GetEOF(); rs->MoveNext()) {
            CComVariant value = rs->GetFields()->GetItem(CComVariant(0L))->GetValue();
            value.ChangeType(VT_BSTR);
            rows.push_back(A(value.bstrVal));
        }
        return rows;
    }

    _ConnectionPtr m_connection;
};

TEST_F(OracleAnswersTest, ExpressionsGiveTheServersAnswers) {
    struct Case {
        const char* expression;
        const char* answer;
    };
    const Case kCases[] = {
        // The empty text is NULL.
        {"CASE WHEN '' IS NULL THEN 'null' ELSE 'text' END", "null"},
        {"CASE WHEN N'' IS NULL THEN 'null' ELSE 'text' END", "null"},
        {"CASE WHEN '' = '' THEN 'equal' WHEN NOT ('' = '') THEN 'unequal' ELSE 'unknown' END",
         "unknown"},
        {"CASE WHEN 'a' <> '' THEN 'unequal' ELSE 'unknown' END", "unknown"},
        {"NVL('', 'none')", "none"},
        {"LENGTH('')", "(null)"},
        {"'a' || '' || 'b'", "ab"},
        {"'' || ''", "(null)"},
        {"UPPER('')", "(null)"},
        {"NVL(SUBSTR('abc', 4), 'none')", "none"},
        {"NVL(TRIM('  '), 'none')", "none"},
        {"NVL(REPLACE('aa', 'a', ''), 'none')", "none"},
        {"REPLACE('abc', 'b', '')", "ac"},
        {"REPLACE('abc', 'b')", "ac"},
        {"REPLACE('abcb', 'b', 'bb')", "abbcbb"},
        {"REPLACE('abc', '', 'x')", "abc"},
        {"NVL(REPLACE('', 'b'), 'none')", "none"},
        {"NVL(RTRIM(' ab ') || LTRIM(' '), 'none')", " ab"},
        // Two text literals compare blank-padded, with case.
        {"CASE WHEN 'abc' = 'abc  ' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'abc ' <> 'abc' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN 'abc' < 'abd ' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'ab ' >= 'ab' THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN 'ABC' = 'abc' THEN 1 ELSE 0 END", "0"},
        {"CASE WHEN 'a' || ' ' = 'a' THEN 1 ELSE 0 END", "0"},
        // CAST honours its target's size.
        {"CAST(12.345 AS NUMBER(5,2))", "12.35"},
        {"CAST('99999' AS NUMBER(5))", "99999"},
        {"CAST(2.5 AS INTEGER)", "3"},
        {"CAST('abc' AS VARCHAR2(5))", "abc"},
        {"CAST('abc' AS VARCHAR2(5 CHAR)) || CAST('d' AS CHAR(2 BYTE)) || '|'", "abcd |"},
        {"CAST('ab' AS CHAR(4)) || '|'", "ab  |"},
        {"CAST(123 AS VARCHAR2(3))", "123"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Single(m_connection, std::string("SELECT ") + c.expression + " FROM DUAL"),
                  c.answer);
    }
}

TEST_F(OracleAnswersTest, ConditionsFindTheServersRows) {
    struct Case {
        const char* where;
        const char* bound; // the text bound to ?, if any
        std::vector<std::string> ids;
    };
    const Case kCases[] = {
        // A stored empty text, literal or bound, is NULL; a comparison with it is unknown.
        {"NAME IS NULL", nullptr, {"3", "4"}},
        {"NAME = ''", nullptr, {}},
        {"NAME <> ''", nullptr, {}},
        {"NOT (NAME = '')", nullptr, {}},
        {"NAME = ?", "", {}},
        {"NVL(NAME, 'none') = 'none'", nullptr, {"3", "4"}},
        {"NAME LIKE ''", nullptr, {}},
        // VARCHAR2 columns compare without padding.
        {"NAME = 'Zeta'", nullptr, {"2"}},
        {"NAME = 'Zeta '", nullptr, {"1"}},
        {"NAME = ?", "Zeta", {"2"}},
        {"NAME = 'zeta'", nullptr, {}},
        {"NAME > 'Zeta'", nullptr, {"1"}},
        {"NAME LIKE 'Zeta'", nullptr, {"2"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        const std::string query = std::string("SELECT ID FROM T WHERE ") + c.where + " ORDER BY ID";
        EXPECT_EQ(c.bound ? Command(m_connection, query, c.bound) : Column(m_connection, query),
                  c.ids);
    }
}

TEST_F(OracleAnswersTest, AnEmptyTextPassedToAProcedureIsNull) {
    platform::dbserver::RegisterProcedure("Oracle:test_text_kind", TextKind);
    Run(m_connection, "INSERT INTO server_procedures (name) VALUES ('test_text_kind')");
    Run(m_connection,
        "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
        "direction, size) VALUES ('test_text_kind', 1, 'P_TEXT', 200, 1, 20)");
    Run(m_connection,
        "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
        "direction, size) VALUES ('test_text_kind', 2, 'P_KIND', 200, 2, 10)");
    struct Case {
        const char* text;
        const char* kind;
    };
    const Case kCases[] = {{"", "null"}, {" ", "text"}, {"a", "text"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        _CommandPtr command;
        command.CreateInstance("ADODB.Command");
        command->PutCommandText(B("vantrel.test_text_kind"));
        command->PutCommandType(adCmdStoredProc);
        command->PutRefActiveConnection(m_connection);
        command->GetParameters()->Append(command->CreateParameter(
            B("P_TEXT"), adVarChar, adParamInput, 20, CComVariant(B(c.text).m_str)));
        command->GetParameters()->Append(
            command->CreateParameter(B("P_KIND"), adVarChar, adParamOutput, 10, CComVariant()));
        command->Execute(nullptr, nullptr, adCmdStoredProc);
        CComVariant kind = command->GetParameters()->GetItem(CComVariant(1L))->GetValue();
        ASSERT_EQ(kind.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(A(kind.bstrVal), c.kind);
    }
}

TEST_F(OracleAnswersTest, WritesThatDoNotFitAreRefusedWithNothingWritten) {
    struct Case {
        const char* statement;
        const char* bound; // the text bound to ?, if any
        LONG native;
    };
    const Case kCases[] = {
        // The empty text into a NOT NULL column.
        {"INSERT INTO T (ID, NAME, REQ) VALUES (9, 'a', '')", nullptr, 1400},
        {"INSERT INTO T (ID, NAME, REQ) VALUES (9, 'a', ?)", "", 1400},
        {"INSERT INTO T (ID, NAME) VALUES (9, 'a')", nullptr, 1400},
        // A text longer than its column, a number beyond its precision.
        {"INSERT INTO T (ID, NAME, REQ) VALUES (9, 'abcdefghijk', 'r')", nullptr, 12899},
        {"INSERT INTO T (ID, NAME, REQ) VALUES (9, ?, 'r')", "abcdefghij ", 12899},
        {"INSERT INTO T (ID, NAME, REQ) VALUES (9, 'a', 'r' || 'abcdefghij')", nullptr, 12899},
        {"INSERT INTO T (ID, REQ, AMOUNT) VALUES (9, 'r', 1000)", nullptr, 1438},
        {"INSERT INTO T (ID, REQ, AMOUNT) VALUES (9, 'r', -999.995)", nullptr, 1438},
        {"INSERT INTO T (ID, REQ) VALUES (12345678901, 'r')", nullptr, 1438},
        {"INSERT INTO T (ID, REQ, AMOUNT) SELECT 9, 'r', 1 FROM DUAL UNION ALL SELECT 10, 'r', "
         "1000 FROM DUAL",
         nullptr, 1438},
        {"UPDATE T SET NAME = 'abcdefghijk' WHERE ID = 9 OR ID = 2", nullptr, 12899},
        {"UPDATE T SET AMOUNT = AMOUNT * 1000 WHERE ID = 1", nullptr, 1438},
        // The shared tables of the set-up refuse the same way.
        {"INSERT INTO DML_LOG (BASETABLE) VALUES (?)",
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijk"
         "lmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         12899},
        {"INSERT INTO QELKEY (QELKEY) VALUES (10000000000000)", nullptr, 1438},
        // A CAST beyond its target's size.
        {"UPDATE T SET AMOUNT = CAST(ID * 100000 AS NUMBER(5)) WHERE ID = 1", nullptr, 1438},
        {"UPDATE T SET NAME = CAST('abcdef' AS VARCHAR2(5)) WHERE ID = 1", nullptr, 25137},
        {"UPDATE T SET NAME = CAST(123456 AS VARCHAR2(5)) WHERE ID = 1", nullptr, 25137},
        {"UPDATE T SET AMOUNT = CAST('x1' AS NUMBER(5)) WHERE ID = 1", nullptr, 1722},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] {
            if (c.bound)
                Command(m_connection, c.statement, c.bound);
            else
                Run(m_connection, c.statement);
        });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        EXPECT_EQ(failure.description.rfind("ORA-", 0), 0u) << failure.description;
        EXPECT_EQ(Column(m_connection, "SELECT ID || NAME || REQ || AMOUNT FROM T ORDER BY ID"),
                  (std::vector<std::string>{"1Zeta x1.5", "2Zetay", "3z", "4w"}));
    }
    // What fits is written: the full length, the largest number of the precision, rounded to
    // the scale.
    Run(m_connection, "INSERT INTO T (ID, NAME, REQ, AMOUNT) VALUES (9999999999, "
                      "'abcdefghij', 'r', -999.994)");
    EXPECT_EQ(Column(m_connection, "SELECT NAME || AMOUNT FROM T WHERE ID = 9999999999"),
              std::vector<std::string>{"abcdefghij-999.99"});
}

// A text compared with a number column is read as a number, and a character column compared
// with a number is converted row by row, as Oracle converts them: a text or a row that holds no
// number fails the statement (ORA-01722), which changes nothing, whatever the operator, side,
// IN, BETWEEN or NOT; rows that hold numbers compare as numbers.
TEST_F(OracleAnswersTest, TextsAndNumbersCompareAsOracleConvertsThem) {
    Run(m_connection, "CREATE TABLE NT (ID NUMBER(5), N NUMBER, V VARCHAR2(10))");
    Run(m_connection, "INSERT INTO NT VALUES (1, 10, 'a')");
    Run(m_connection, "INSERT INTO NT VALUES (2, 20, '7')");
    Run(m_connection, "INSERT INTO NT VALUES (3, 30, '8')");
    const char* kRefused[] = {
        "DELETE FROM NT WHERE N <> 'abc'",
        "DELETE FROM NT WHERE N != 'abc'",
        "DELETE FROM NT WHERE N = 'abc'",
        "DELETE FROM NT WHERE NOT (N = 'abc')",
        "DELETE FROM NT WHERE N NOT IN ('abc')",
        "DELETE FROM NT WHERE N < 'abc'",
        "DELETE FROM NT WHERE 'abc' > NT.N",
        "DELETE FROM NT WHERE N BETWEEN '1' AND 'z'",
        "DELETE FROM NT WHERE V <> 7",
        "UPDATE NT SET V = 'changed' WHERE V = 8",
        "DELETE FROM NT WHERE 7 < V",
        "DELETE FROM NT WHERE V IN (7, 8)",
        "DELETE FROM NT WHERE V BETWEEN 1 AND 10",
    };
    for (const char* statement : kRefused) {
        SCOPED_TRACE(statement);
        const Failure failure = FailureOf([&] { Run(m_connection, statement); });
        EXPECT_EQ(failure.native, 1722) << failure.description;
        EXPECT_EQ(Column(m_connection, "SELECT ID || V FROM NT ORDER BY ID"),
                  (std::vector<std::string>{"1a", "27", "38"}));
    }
    Run(m_connection, "DELETE FROM NT WHERE ID = 1");
    Run(m_connection, "INSERT INTO NT VALUES (4, 40, ' 07')");
    struct Case {
        const char* condition;
        const char* ids;
    };
    const Case kCases[] = {
        {"N = '20'", "2"}, {"N <> ' 30 '", "24"}, {"N IN ('20', 40)", "24"},
        {"V = 7", "24"},   {"7 = V", "24"},       {"V > 10", ""},
        {"V < 10", "234"}, {"V <> 7", "3"},       {"V BETWEEN 7 AND 7.5", "24"},
        {"V = 7.0", "24"}, {"V = '7'", "2"},      {"NOT (V = 7)", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.condition);
        std::string ids;
        for (const std::string& id : Column(m_connection, std::string("SELECT ID FROM NT WHERE ") +
                                                              c.condition + " ORDER BY ID"))
            ids += id;
        EXPECT_EQ(ids, c.ids);
    }
}

// A column added by ALTER TABLE ... ADD, alone or in a list in parentheses, refuses what does not
// fit as a column of CREATE TABLE does; a list is added whole or not at all. The columns the
// schema adds to ELEMENT refuse the same way.
TEST_F(OracleAnswersTest, AddedColumnsAreCheckedAsCreatedOnes) {
    Run(m_connection, "ALTER TABLE T ADD S VARCHAR2(5)");
    Run(m_connection, "ALTER TABLE vantrel.T ADD (D NUMBER(5,2), C CHAR(2) DEFAULT 'c')");
    Run(m_connection, "ALTER TABLE T ADD(N NVARCHAR2(3))");
    Run(m_connection, "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE) VALUES (1, 'D.DOC')");
    struct Case {
        std::string statement;
        LONG native; // 0: written
    };
    const Case kCases[] = {
        {"UPDATE T SET S = 'abcde'", 0},
        {"UPDATE T SET S = 'abcdef'", 12899},
        {"UPDATE T SET D = -999.99", 0},
        {"UPDATE T SET D = 1000", 1438},
        {"UPDATE T SET C = 'abc'", 12899},
        {"UPDATE T SET N = 'xyz'", 0},
        {"UPDATE T SET N = 'wxyz'", 12899},
        {"UPDATE ELEMENT SET SHORT_DESC = '" + std::string(80, 's') + "'", 0},
        {"UPDATE ELEMENT SET SHORT_DESC = '" + std::string(300, 's') + "'", 12899},
        {"UPDATE ELEMENT SET LONG_DESC = '" + std::string(2001, 'l') + "'", 12899},
        {"UPDATE ELEMENT SET S_NOTE = '" + std::string(300, 'n') + "'", 12899},
        {"UPDATE ELEMENT SET CREATE_USER = '" + std::string(31, 'u') + "'", 12899},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement.substr(0, 60));
        if (c.native == 0) {
            EXPECT_NO_THROW(Run(m_connection, c.statement));
            continue;
        }
        const Failure failure = FailureOf([&] { Run(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
    }
    EXPECT_EQ(Column(m_connection, "SELECT LENGTH(SHORT_DESC) FROM ELEMENT"),
              std::vector<std::string>{"80"});
    // A list that names a column the table has adds none of its columns.
    EXPECT_NE(
        FailureOf([&] { Run(m_connection, "ALTER TABLE T ADD (E NUMBER, S NUMBER)"); }).native, 0);
    EXPECT_EQ(FailureOf([&] { Column(m_connection, "SELECT E FROM T"); }).native, 904);
}

} // namespace
