// Expressions typed as the servers type them, on both personalities, run through ADO as a client
// runs them: a function's result, a CASE, a list of IN or a subquery's column compared with a
// text, arithmetic on texts, decimal quotients and dates. A statement either answers as the server
// does, changing nothing, or fails with the server's error, changing nothing.
#include "platform/ado/ado_test_support.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace adotest;

class ExpressionTypesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = Oracle();
        m_setup = tools::CreateDatabase(setup);
        m_connection = Open(m_setup.connect_string + ";User ID=" + m_setup.login +
                            ";Password=" + m_setup.password);
        Execute(Oracle() ? "CREATE TABLE E (ID NUMBER(5) PRIMARY KEY, NAME VARCHAR2(40), "
                           "RIGHTS NUMBER(10), V VARCHAR2(10), D NUMBER(5,2), K NUMBER(18,5), "
                           "DT DATE, W VARCHAR2(20))"
                         : "CREATE TABLE E (ID int PRIMARY KEY, NAME varchar(40), RIGHTS int, "
                           "V varchar(10), D decimal(5,2), K decimal(18,5), DT datetime, "
                           "W varchar(20))");
        const char* date1 = Oracle() ? "'2023-10-01'" : "'20231001'";
        const char* date2 = Oracle() ? "'2000-01-01'" : "'20000101'";
        Execute(std::string("INSERT INTO E VALUES (1, 'Link demo 2', 1048583, 'a', 5.00, 150, ") +
                date1 + ", '" + (Oracle() ? "2023-09-30" : "20230930") + "')");
        Execute(std::string("INSERT INTO E VALUES (2, 'Delete demo', NULL, '7', 2.50, 151, ") +
                date2 + ", '" + (Oracle() ? "2000-01-01" : "20000101") + "')");
        Execute("INSERT INTO E VALUES (3, 'Other', 5, '1.5', NULL, NULL, NULL, NULL)");
    }

    bool Oracle() const { return GetParam(); }

    void Execute(const std::string& statement) {
        m_connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // The first column of the statement's first row, "" for none.
    std::string Run(const std::string& statement) {
        _RecordsetPtr rs = m_connection->Execute(B(statement), nullptr, adCmdText);
        if (rs->GetState() == adStateClosed || rs->GetEOF())
            return std::string();
        CComVariant value = rs->GetFields()->GetItem(CComVariant(0L))->GetValue();
        if (value.vt == VT_NULL)
            return "(null)";
        value.ChangeType(VT_BSTR);
        return A(value.bstrVal);
    }

    // The rows' keys and what may change of them.
    std::string Rows() {
        return Run(Oracle() ? "SELECT count(*) || ':' || sum(ID) || ':' || sum(RIGHTS) || ':' || "
                              "sum(D) FROM E"
                            : "SELECT CAST(count(*) AS varchar(5)) + ':' + "
                              "CAST(sum(ID) AS varchar(5)) + ':' + "
                              "CAST(sum(RIGHTS) AS varchar(10)) + ':' + "
                              "CAST(sum(D) AS varchar(10)) FROM E");
    }

    struct Case {
        const char* statement; // "" where the personality has no such statement
        int native; // the server's error; 0 where the statement runs; kRefused where it is refused
    };
    // A case's statement is refused for an operand whose type cannot be known.
    static constexpr int kRefused = -1;
    // A case's statement asks for a form the personality does not serve.
    static constexpr int kNotServed = -2;

    // Runs each statement of the cases on the personality: it fails with the server's error, is
    // refused or runs, and the rows stay as they are.
    void ExpectEachKeepsTheRows(const std::string& rows, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            if (!*c.statement)
                continue;
            SCOPED_TRACE(c.statement);
            if (c.native == 0) {
                EXPECT_NO_THROW(Execute(c.statement));
                continue;
            }
            const Failure failure = FailureOf([&] { Execute(c.statement); });
            if (c.native == kRefused)
                EXPECT_NE(failure.description.find("cannot tell the type of"), std::string::npos)
                    << failure.description;
            else if (c.native == kNotServed)
                EXPECT_NE(failure.description.find("not served by this personality"),
                          std::string::npos)
                    << failure.description;
            else
                EXPECT_EQ(failure.native, c.native) << failure.description;
        }
        EXPECT_EQ(Rows(), rows);
    }

    testsupport::TempDir m_dir;
    tools::DatabaseSetupResult m_setup;
    _ConnectionPtr m_connection;
};

TEST_P(ExpressionTypesTest, AFunctionsResultComparesAsItsType) {
    const std::string kLink = "DELETE FROM E WHERE NAME = 'Link demo 2' AND ";
    const std::vector<Case> kMSSql = {
        {"ISNULL(RIGHTS, 0) <> '1048583'", 0},
        {"COALESCE(RIGHTS, 0) <> '1048583'", 0},
        {"NULLIF(RIGHTS, 0) <> '1048583'", 0},
        {"ABS(RIGHTS) <> '1048583'", 0},
        {"CASE WHEN RIGHTS IS NULL THEN 0 ELSE RIGHTS END <> '1048583'", 0},
        {"CASE ID WHEN 1 THEN RIGHTS ELSE 0 END <> '1048583'", 0},
        {"CAST(RIGHTS AS varchar(10)) <> 1048583", 0},
    };
    const std::vector<Case> kOracle = {
        {"NVL(RIGHTS, 0) <> '1048583'", 0},
        {"COALESCE(RIGHTS, 0) <> '1048583'", 0},
        {"NULLIF(RIGHTS, 0) <> '1048583'", 0},
        {"ABS(RIGHTS) <> '1048583'", 0},
        {"DECODE(RIGHTS, NULL, 0, RIGHTS) <> '1048583'", 0},
        {"CASE WHEN RIGHTS IS NULL THEN 0 ELSE RIGHTS END <> '1048583'", 0},
        {"CASE ID WHEN 1 THEN RIGHTS ELSE 0 END <> '1048583'", 0},
        {"TO_CHAR(RIGHTS) <> 1048583", 0},
    };
    const std::string rows = Rows();
    std::vector<Case> statements;
    std::vector<std::string> texts;
    for (const Case& c : Oracle() ? kOracle : kMSSql)
        texts.push_back(kLink + c.statement);
    for (size_t k = 0; k < texts.size(); ++k)
        statements.push_back({texts[k].c_str(), (Oracle() ? kOracle : kMSSql)[k].native});
    ExpectEachKeepsTheRows(rows, statements);
}

TEST_P(ExpressionTypesTest, ATextThatMeetsANumberConvertsOrFails) {
    const int kNoNumber = Oracle() ? 1722 : 245;
    const std::vector<Case> kCases = {
        {"DELETE FROM E WHERE NAME IN (5, 'Delete demo')", kNoNumber},
        {"DELETE FROM E WHERE ID NOT IN (SELECT V FROM E)", kNoNumber},
        // Oracle compares a simple CASE's operand only with values of its type family.
        {"DELETE FROM E WHERE CASE V WHEN 7 THEN 1 ELSE 0 END = 1", Oracle() ? 932 : kNoNumber},
        {"DELETE FROM E WHERE V * 1 = 0", kNoNumber},
        {"DELETE FROM E WHERE V / 1 = 0", kNoNumber},
        {Oracle() ? "DELETE FROM E WHERE (SELECT SUM(V) FROM E) = 0"
                  : "DELETE FROM E WHERE (SELECT SUM(V) FROM E) = 0",
         Oracle() ? 1722 : 8117},
        {Oracle() ? "" : "UPDATE E SET RIGHTS = V WHERE ID = 3", 245},
        {Oracle() ? "" : "UPDATE E SET RIGHTS = '1.5' + 1 WHERE ID = 3", 245},
    };
    ExpectEachKeepsTheRows(Rows(), kCases);
}

TEST_P(ExpressionTypesTest, AnOperandOfUnknownTypeIsRefusedOrTyped) {
    // A function the personality does not serve has no type to compare, assign or reckon by:
    // the statement is refused and changes nothing. A subquery's one column is typed whatever
    // DISTINCT or TOP it has.
    const int kNoNumber = Oracle() ? 1722 : 245;
    const std::vector<Case> kCases = {
        {"DELETE FROM E WHERE hex(RIGHTS) <> '1048583'", kRefused},
        {"DELETE FROM E WHERE ID IN (5, typeof(NAME))", kNotServed},
        {"DELETE FROM E WHERE hex(V) * 1 = 61", kRefused},
        {"UPDATE E SET RIGHTS = typeof(V) WHERE ID = 3", kNotServed},
        {"DELETE FROM E WHERE ID NOT IN (SELECT DISTINCT V FROM E)", kNoNumber},
        {Oracle() ? "" : "DELETE FROM E WHERE ID NOT IN (SELECT TOP 5 V FROM E)", kNoNumber},
        {"SELECT ID FROM E WHERE ID IN (SELECT DISTINCT ID FROM E WHERE ID < 3)", 0},
    };
    ExpectEachKeepsTheRows(Rows(), kCases);
}

TEST_P(ExpressionTypesTest, EveryColumnAndValueIsTypedOrRefused) {
    // The catalogue's views, the users' views and the derived tables give their columns the
    // server's types; a name of no column fails as on the server; a variable, a mix of types the
    // server refuses and a subquery's column of no type are refused. A comparison with NULL needs
    // no type.
    const int kNoNumber = Oracle() ? 1722 : 245;
    Execute("CREATE VIEW EV AS SELECT ID, NAME, V FROM E");
    const std::vector<Case> kCases = {
        {Oracle()
             ? "DELETE FROM E WHERE ID IN (SELECT OBJECT_ID FROM USER_OBJECTS WHERE "
               "OBJECT_ID > 'a') OR ID = 1"
             : "DELETE FROM E WHERE ID IN (SELECT id FROM sysobjects WHERE id > 'a') OR ID = 1",
         kNoNumber},
        {Oracle() ? "DELETE FROM E WHERE ID = 1 AND EXISTS (SELECT 1 FROM v$session WHERE "
                    "SID = 'a' || MACHINE)"
                  : "DELETE FROM E WHERE ID = 1 AND EXISTS (SELECT 1 FROM sysprocesses WHERE "
                    "spid = 'a' + hostname)",
         kNoNumber},
        {"DELETE FROM E WHERE ID IN (SELECT ID FROM EV WHERE NAME <> 5)", kNoNumber},
        {"DELETE FROM E WHERE ID IN (SELECT X FROM (SELECT ID AS X, V AS Y FROM E) D "
         "WHERE D.Y = 7)",
         kNoNumber},
        {"DELETE FROM E WHERE NAME IN (SELECT Y FROM (SELECT RIGHTS AS Y FROM E) D)", kNoNumber},
        // A select list's alias is no column of the statement's tables.
        {"DELETE FROM E WHERE ID IN (SELECT ID AS X FROM E WHERE X = 1)", Oracle() ? 904 : 207},
        {Oracle() ? "" : "DELETE FROM E WHERE ID = @x", kRefused},
        // Oracle takes a CASE's results of one type family only.
        {Oracle() ? "DELETE FROM E WHERE CASE WHEN ID = 1 THEN 1 ELSE 'a' END = 1" : "", 932},
        {"DELETE FROM E WHERE ID IN (SELECT Y FROM (SELECT hex(V) AS Y FROM E) D)", kRefused},
        // A comparison with NULL needs no type, but the engine's own function is not served.
        {"SELECT COUNT(*) FROM E WHERE hex(V) = NULL", kNotServed},
    };
    ExpectEachKeepsTheRows(Rows(), kCases);
}

TEST_P(ExpressionTypesTest, DatesCompareAsDates) {
    const std::vector<Case> kMSSql = {
        {"DELETE FROM E WHERE ID = 1 AND ISNULL(DT, '19000101') < '20230101'", 0},
        {"DELETE FROM E WHERE ID = 1 AND DATEADD(day, 0, DT) < '20230930'", 0},
        {"DELETE FROM E WHERE DT < W", 0},
        {"DELETE FROM E WHERE DT < NAME", 241},
    };
    const std::vector<Case> kOracle = {
        {"DELETE FROM E WHERE DT > '01-JAN-2020'", 1861},
        {"DELETE FROM E WHERE DT < W", 0},
        {"DELETE FROM E WHERE ID = 1 AND NVL(DT, DATE '1900-01-01') < '2023-01-01'", 0},
    };
    ExpectEachKeepsTheRows(Rows(), Oracle() ? kOracle : kMSSql);
}

TEST_P(ExpressionTypesTest, DecimalQuotientsKeepTheirFraction) {
    struct Answer {
        const char* query;
        const char* count;
    };
    const Answer kAnswers[] = {
        {"SELECT COUNT(*) FROM E WHERE K / 2 = 75", "1"},
        {"SELECT COUNT(*) FROM E WHERE D / 2 = 2.5", "1"},
        {"SELECT COUNT(*) FROM E WHERE (SELECT SUM(D) FROM E WHERE ID = 1) / 2 = 2.5 AND ID = 1",
         "1"},
    };
    for (const Answer& answer : kAnswers) {
        SCOPED_TRACE(answer.query);
        EXPECT_EQ(Run(answer.query), answer.count);
    }
    Execute("UPDATE E SET D = D / 2 WHERE ID = 1");
    EXPECT_EQ(Run("SELECT COUNT(*) FROM E WHERE D = 2.5"), "2");
}

TEST_P(ExpressionTypesTest, RoundingAndOrderAsTheServer) {
    struct Answer {
        const char* query;
        const char* value;
    };
    const std::vector<Answer> kMSSql = {
        {"SELECT ROUND(123.45, -1)", "120"},          {"SELECT ROUND(1250, -2)", "1300"},
        {"SELECT ROUND(-2.567, 2, 1)", "-2.56"},      {"SELECT ROUND(2.675, 2)", "2.68"},
        {"SELECT CAST(2.55 AS decimal(5,1))", "2.6"},
    };
    Execute(Oracle() ? "CREATE TABLE RX (ID NUMBER(5), N NUMBER, C5 CHAR(5), V VARCHAR2(5))"
                     : "CREATE TABLE RX (ID int, N float, C5 char(5), V varchar(5))");
    Execute("INSERT INTO RX VALUES (1, 1234.56, 'ab', 'ab')");
    Execute("INSERT INTO RX VALUES (2, NULL, 'cd', 'cd')");
    Execute("INSERT INTO RX VALUES (3, -5, 'ef', 'ef')");
    const std::vector<Answer> kOracle = {
        {"SELECT ROUND(N, -2) FROM RX WHERE ID = 1", "1200"},
        {"SELECT ROUND(2.675, 2) FROM RX WHERE ID = 1", "2.68"},
        // NULL last in ascending order, first in descending order.
        {"SELECT ID FROM (SELECT ID FROM RX ORDER BY N) WHERE ROWNUM <= 1", "3"},
        {"SELECT ID FROM (SELECT ID FROM RX ORDER BY N DESC) WHERE ROWNUM <= 1", "2"},
        // A CHAR column against a VARCHAR2 compares without padding, against a literal padded.
        {"SELECT COUNT(*) FROM RX WHERE C5 = V", "0"},
        {"SELECT COUNT(*) FROM RX WHERE V <> C5", "3"},
        {"SELECT COUNT(*) FROM RX WHERE C5 = 'ab'", "1"},
    };
    for (const Answer& answer : Oracle() ? kOracle : kMSSql) {
        SCOPED_TRACE(answer.query);
        EXPECT_EQ(Run(answer.query), answer.value);
    }
    if (Oracle()) {
        // A NUMBER without a precision keeps the digits it is reckoned to exactly.
        Execute("UPDATE RX SET N = 0.1 WHERE ID = 1");
        Execute("UPDATE RX SET N = N * 3 WHERE ID = 1");
        EXPECT_EQ(Run("SELECT COUNT(*) FROM RX WHERE N = 0.3"), "1");
        Execute("UPDATE RX SET N = ROUND(N, -1) WHERE ID = 3");
        EXPECT_EQ(Run("SELECT N FROM RX WHERE ID = 3"), "-10");
        // The two smallest numbers go, the row without one stays.
        Execute("DELETE FROM RX WHERE ID IN (SELECT ID FROM (SELECT ID FROM RX ORDER BY N) "
                "WHERE ROWNUM <= 2)");
        EXPECT_EQ(Run("SELECT COUNT(*) || ':' || max(ID) FROM RX"), "1:2");
    }
}

TEST_P(ExpressionTypesTest, FunctionsUsersWriteAnswerAsTheServers) {
    struct Answer {
        const char* query;
        const char* value;
    };
    const std::vector<Answer> kMSSql = {
        {"SELECT LEFT(NAME, 4) FROM E WHERE ID = 1", "Link"},
        {"SELECT RIGHT(NAME, 6) FROM E WHERE ID = 1", "demo 2"},
        {"SELECT RIGHT('ab', 5) + LEFT('cd', 0) + '|'", "ab|"},
        {"SELECT COUNT(*) FROM E WHERE RIGHT(NAME, 1) = '2'", "1"},
        {"SELECT YEAR(DT) * 10000 + MONTH(DT) * 100 + DAY(DT) FROM E WHERE ID = 1", "20231001"},
        {"SELECT YEAR('20000101')", "2000"},
        {"SELECT 'a' + SPACE(3) + 'b'", "a   b"},
        {"SELECT ISNULL(SPACE(-1), 'null')", "null"},
        {"SELECT STUFF(NAME, 2, 3, 'XY') FROM E WHERE ID = 1", "LXY demo 2"},
        {"SELECT STUFF('abc', 2, 0, NULL) + STUFF('abc', 3, 5, 'Z')", "abcabZ"},
        {"SELECT ISNULL(STUFF('abc', 4, 1, 'x'), 'null')", "null"},
        {"SELECT COUNT(*) FROM E WHERE STUFF(NAME, 1, 4, 'Lonk') = 'Lonk demo 2'", "1"},
        {"SELECT @@IDENTITY + 1", "8"},
        {"SELECT DATEPART(yy, DT) * 10000 + DATEPART(month, DT) * 100 + DATEPART(d, DT) FROM E "
         "WHERE ID = 1",
         "20231001"},
        {"SELECT DATEPART(hour, '20231001 10:20:30') * 60 + DATEPART(mi, '20231001 10:20:30')",
         "620"},
        {"SELECT DATEPART(dw, DT) * 1000 + DATEPART(dy, DT) * 10 + DATEPART(q, DT) FROM E "
         "WHERE ID = 1",
         "3744"},
        {"SELECT DATENAME(month, DT) + ' ' + DATENAME(weekday, DT) + ' ' + DATENAME(year, DT) "
         "FROM E WHERE ID = 1",
         "October Sunday 2023"},
        {"SELECT COUNT(*) FROM E WHERE DATEPART(year, DT) = '2000'", "1"},
        {"SELECT ASCII('A') * 1000 + ASCII('\xC4pfel')", "65196"},
        {"SELECT ASCII(N'\x80') * 10 + ISNULL(ASCII(''), 1)", "1281"},
        {"SELECT CAST(ISNUMERIC('12.5') AS varchar(1)) + CAST(ISNUMERIC(' -1e5 ') AS varchar(1)) "
         "+ CAST(ISNUMERIC('$1,000.50') AS varchar(1)) + CAST(ISNUMERIC('-') AS varchar(1)) + "
         "CAST(ISNUMERIC(7) AS varchar(1))",
         "11111"},
        {"SELECT CAST(ISNUMERIC('abc') AS varchar(1)) + CAST(ISNUMERIC('') AS varchar(1)) + "
         "CAST(ISNUMERIC(NULL) AS varchar(1)) + CAST(ISNUMERIC('1e') AS varchar(1)) + "
         "CAST(ISNUMERIC('$1e5') AS varchar(1)) + CAST(ISNUMERIC('1.2.3') AS varchar(1))",
         "000000"},
        {"SELECT COUNT(*) FROM E WHERE ISNUMERIC(V) = '1'", "2"},
        {"SELECT STR(123.45, 6, 1) + '|' + STR(123.45, 2, 2) + '|' + STR(5) + '|' + "
         "STR(123.45, 4, 2)",
         " 123.5|**|         5| 123"},
        {"SELECT STR(FLOOR(123.45), 8, 3) + '|' + STR(-1.5, 3) + '|' + ISNULL(STR(1, 0), 'null')",
         " 123.000| -2|null"},
        {"SELECT CAST(ISDATE('2023-10-01') AS varchar(1)) + CAST(ISDATE('Oct  1 2023 10:20AM') "
         "AS varchar(1)) + CAST(ISDATE('20230230') AS varchar(1)) + CAST(ISDATE('abc') AS "
         "varchar(1)) + CAST(ISDATE(NULL) AS varchar(1)) + CAST(ISDATE('') AS varchar(1))",
         "110000"},
        {"SELECT COUNT(*) FROM E WHERE ISDATE(W) = 1", "2"},
        {"SELECT PATINDEX('%ter%', 'interesting data') * 100 + "
         "PATINDEX('%en_ure%', 'please ensure the door is locked')",
         "308"},
        {"SELECT PATINDEX('x%', 'abc') * 100 + PATINDEX('ab%', 'ABC') * 10 + "
         "PATINDEX('%[0-9]', NAME) FROM E WHERE ID = 1",
         "21"},
    };
    if (!Oracle()) {
        Execute("CREATE TABLE ID1 (K int IDENTITY(7, 1), V int)");
        Execute("INSERT INTO ID1 (V) VALUES (5)");
    }
    const std::vector<Answer> kOracle = {
        {"SELECT CONCAT(NAME, NULL) FROM E WHERE ID = 2", "Delete demo"},
        {"SELECT NVL2(RIGHTS, 'set', 'none') FROM E WHERE ID = 2", "none"},
        {"SELECT NVL2(RIGHTS, 'set', 'none') FROM E WHERE ID = 1", "set"},
        {"SELECT GREATEST(3, ID, 2) || LEAST(3, ID, 2) FROM E WHERE ID = 1", "31"},
        {"SELECT COUNT(*) FROM E WHERE NVL2(RIGHTS, RIGHTS, 0) = '5'", "1"},
    };
    for (const Answer& answer : Oracle() ? kOracle : kMSSql) {
        SCOPED_TRACE(answer.query);
        EXPECT_EQ(Run(answer.query), answer.value);
    }
}

TEST_P(ExpressionTypesTest, ValuesTakeTheServersForm) {
    struct Answer {
        const char* query;
        const char* value;
    };
    if (Oracle()) {
        // A number written into a VARCHAR2 column is kept as Oracle writes it.
        Execute("UPDATE E SET V = 10.0 WHERE ID = 1");
        Execute("UPDATE E SET V = D / 5, W = -0.5 + 0 WHERE ID = 2");
        Execute("UPDATE E SET V = K, NAME = RIGHTS * 1.5 WHERE ID = 3");
        EXPECT_EQ(Run("SELECT V || '|' || W FROM E WHERE ID = 1"), "10|2023-09-30");
        EXPECT_EQ(Run("SELECT V || '|' || W FROM E WHERE ID = 2"), ".5|-.5");
        EXPECT_EQ(Run("SELECT NVL(V, 'null') || '|' || NAME FROM E WHERE ID = 3"), "null|7.5");
        Execute("INSERT INTO E (ID, NAME, V, W) VALUES (4, 0.25 * 2, 10.0, 'x')");
        EXPECT_EQ(Run("SELECT NAME || '|' || V || '|' || W FROM E WHERE ID = 4"), ".5|10|x");
        return;
    }
    const Answer kAnswers[] = {
        {"SELECT CAST(1.50 AS varchar(10))", "1.50"},
        {"SELECT CAST(-.50 AS varchar(10))", "-0.50"},
        {"SELECT CONVERT(varchar(10), 007.50)", "7.50"},
        {"SELECT ISNULL(CAST(NULL AS varchar(3)), 'abcdef')", "abc"},
        {"SELECT ISNULL(CONVERT(char(4), NULL), 'ab') + '|'", "ab  |"},
        {"SELECT ISNULL(CAST(V AS varchar(2)), 'xyz') FROM E WHERE ID = 1", "a"},
        {"SELECT POWER(2, 0.5)", "1"},
        {"SELECT POWER(ID, 3) FROM E WHERE ID = 2", "8"},
        {"SELECT W FROM E WHERE ID = 1", "Oct  1 2023 10:20AM"},
        {"SELECT W FROM E WHERE ID = 2", "Jan  1 2000 12:00AM"},
        {"SELECT NAME FROM E WHERE ID = 4", "Dec 31 1999  1:05PM"},
        {"SELECT V + '|' + NAME FROM E WHERE ID = 2", "2.50|151.00000"},
        {"SELECT ISNULL(V, 'null') + '|' + ISNULL(NAME, 'null') FROM E WHERE ID = 3", "null|null"},
    };
    // A datetime written into a varchar column takes the server's default style.
    Execute("UPDATE E SET DT = '20231001 10:20:30' WHERE ID = 1");
    Execute("UPDATE E SET W = DT");
    Execute("INSERT INTO E (ID, NAME) VALUES (4, DATEADD(day, -1, '20000101 13:05'))");
    // A decimal column's value written into a varchar keeps the digits of its scale.
    Execute("UPDATE E SET V = D, NAME = K WHERE ID = 2");
    Execute("UPDATE E SET V = D, NAME = K WHERE ID = 3");
    for (const Answer& answer : kAnswers) {
        SCOPED_TRACE(answer.query);
        EXPECT_EQ(Run(answer.query), answer.value);
    }
}

// Every way of writing a value into a character type forms the text as the server does: INSERT
// with a query or without its column list, CAST and CONVERT without a style, and under Oracle
// the implicit conversion of a number to a text.
TEST_P(ExpressionTypesTest, EveryWriteToACharacterTypeTakesTheServersForm) {
    struct Answer {
        const char* query;
        const char* value;
    };
    std::vector<Answer> answers;
    if (Oracle()) {
        Execute("INSERT INTO E (ID, NAME, V, W) SELECT 5, D, K, -0.5 FROM E WHERE ID = 1");
        Execute("INSERT INTO E SELECT 6, D / 5 half, RIGHTS, 10.0, D, K, DT, 0.25 AS q FROM E "
                "WHERE ID = 2 UNION ALL SELECT 7, 0.5, NULL, -0.5, NULL, NULL, NULL, NULL FROM "
                "DUAL");
        Execute("INSERT INTO E VALUES (8, 0.5, NULL, 10.0, NULL, NULL, NULL, -0.5)");
        answers = {
            {"SELECT NAME || '|' || V || '|' || W FROM E WHERE ID = 5", "5|150|-.5"},
            {"SELECT NAME || '|' || V || '|' || W FROM E WHERE ID = 6", ".5|10|.25"},
            {"SELECT NAME || '|' || V || '|' || NVL(W, 'null') FROM E WHERE ID = 7", ".5|-.5|null"},
            {"SELECT NAME || '|' || V || '|' || W FROM E WHERE ID = 8", ".5|10|-.5"},
            {"SELECT TO_CHAR(0.5) || '|' || TO_CHAR(-0.5) || '|' || TO_CHAR(D) FROM E WHERE ID = 2",
             ".5|-.5|2.5"},
            {"SELECT 'x' || 0.5 || '|' || D || '|' || -0.25 FROM E WHERE ID = 2", "x.5|2.5|-.25"},
            {"SELECT CAST(0.5 AS VARCHAR2(10)) || '|' || CAST(D / 5 AS VARCHAR2(10)) FROM E "
             "WHERE ID = 2",
             ".5|.5"},
            {"SELECT NVL(TO_CHAR(D), 'null') FROM E WHERE ID = 3", "null"},
        };
    } else {
        Execute("CREATE TABLE M (ID int, M money, S varchar(3))");
        Execute("INSERT INTO M VALUES (1, 5, NULL)");
        Execute("INSERT INTO M VALUES (2, -0.5, 'xy')");
        Execute("INSERT INTO E (ID, NAME, V, W) SELECT 5, DT, D, K FROM E WHERE ID = 1");
        Execute("INSERT INTO E SELECT 6, DT AS x, RIGHTS, D, D, K, DT, DT y FROM E WHERE ID = 2");
        Execute("INSERT INTO E VALUES (7, CAST('20230105 12:05' AS datetime), NULL, NULL, NULL, "
                "NULL, NULL, NULL)");
        Execute("INSERT INTO E VALUES (8, CAST('20231215 00:59' AS datetime), NULL, NULL, NULL, "
                "NULL, NULL, NULL)");
        Execute("INSERT INTO E (ID, NAME, V) SELECT 9, M, M FROM M WHERE ID = 2");
        Execute("INSERT INTO E (ID, NAME, V, W) SELECT 10, -D, -D * 2, (SELECT K FROM E WHERE "
                "ID = 2) FROM E WHERE ID = 1");
        Execute("INSERT INTO E (ID, NAME, V, W) VALUES (11, -2.50, 2.50 * 1.5, -(1.5))");
        answers = {
            {"SELECT NAME + '|' + V + '|' + W FROM E WHERE ID = 5",
             "Oct  1 2023 12:00AM|5.00|150.00000"},
            {"SELECT NAME + '|' + V + '|' + W FROM E WHERE ID = 6",
             "Jan  1 2000 12:00AM|2.50|Jan  1 2000 12:00AM"},
            {"SELECT NAME FROM E WHERE ID = 7", "Jan  5 2023 12:05PM"},
            {"SELECT NAME FROM E WHERE ID = 8", "Dec 15 2023 12:59AM"},
            {"SELECT NAME + '|' + V FROM E WHERE ID = 9", "-0.50|-0.50"},
            {"SELECT NAME + '|' + V + '|' + W FROM E WHERE ID = 10", "-5.00|-10.00|151.00000"},
            {"SELECT NAME + '|' + V + '|' + W FROM E WHERE ID = 11", "-2.50|3.750|-1.5"},
            {"SELECT CAST(DT AS varchar(20)) + '|' + CAST(D AS varchar(10)) + '|' + "
             "CONVERT(varchar(10), D) + '|' + CONVERT(varchar(30), DT) FROM E WHERE ID = 1",
             "Oct  1 2023 12:00AM|5.00|5.00|Oct  1 2023 12:00AM"},
            {"SELECT CONVERT(varchar(10), DT, 112) + '|' + CONVERT(varchar(8), DT, 108) FROM E "
             "WHERE ID = 2",
             "20000101|00:00:00"},
            {"SELECT ISNULL(CAST(D AS varchar(10)), 'null') + '|' + ISNULL(CAST(DT AS "
             "varchar(20)), 'null') FROM E WHERE ID = 3",
             "null|null"},
            {"SELECT CAST(M AS varchar(10)) + '|' + CONVERT(varchar(10), M) FROM M WHERE ID = 1",
             "5.00|5.00"},
            {"SELECT ISNULL(S, 'abcdef') + '|' + ISNULL(S, N'abcdef') FROM M WHERE ID = 1",
             "abc|abc"},
            {"SELECT ISNULL(S, 'abcdef') FROM M WHERE ID = 2", "xy"},
            {"SELECT CAST(0 - D AS varchar(10)) + '|' + CAST(D + 1 AS varchar(10)) + '|' + "
             "CAST(ISNULL(D, 0) - 0.125 AS varchar(10)) + '|' + CAST((ID + D) AS varchar(10)) "
             "FROM E WHERE ID = 1",
             "-5.00|6.00|4.875|6.00"},
            {"SELECT CAST(SUM(D) AS varchar(10)) + '|' + CAST(MAX(ABS(D)) AS varchar(10)) FROM E",
             "10.00|5.00"},
            {"SELECT CAST(D AS char(6)) + '|' + CAST(K AS varchar) FROM E WHERE ID = 1",
             "5.00  |150.00000"},
            {"SELECT CAST(M + 1 AS varchar(10)) + '|' + CAST(M + D AS varchar(10)) FROM M, E "
             "WHERE M.ID = 1 AND E.ID = 2",
             "6.00|7.50"},
            // A sign keeps the scale; a product has the scales' sum, a quotient the server's
            // result scale (beyond 38 digits cut to keep the whole part); money beside money or
            // an int stays money; a subquery's column keeps its scale.
            {"SELECT CAST(-D AS varchar(10)) + '|' + CONVERT(varchar(10), -D) + '|' + CAST(+D AS "
             "varchar(10)) + '|' + CAST(-D * 2 AS varchar(10)) FROM E WHERE ID = 1",
             "-5.00|-5.00|5.00|-10.00"},
            {"SELECT CAST(D * 2 AS varchar(10)) + '|' + CAST(D * D AS varchar(10)) + '|' + "
             "CAST(D * 1.5 AS varchar(10)) + '|' + CAST(D * -ID AS varchar(10)) FROM E WHERE ID = "
             "1",
             "10.00|25.0000|7.500|-5.00"},
            {"SELECT CAST(D / 2 AS varchar(20)) + '|' + CAST(D / 0.5 AS varchar(20)) + '|' + "
             "CAST(K / D AS varchar(30)) + '|' + CAST(K / K AS varchar(30)) FROM E WHERE ID = 1",
             "2.5000000000000|10.000000|30.00000000000|1.00000000000000000000"},
            {"SELECT CAST(M * 2 AS varchar(10)) + '|' + CAST(M / 2 AS varchar(10)) + '|' + "
             "CAST(M * 1.5 AS varchar(10)) FROM M WHERE ID = 1",
             "10.00|2.50|7.50000"},
            {"SELECT CAST((SELECT D FROM E WHERE ID = 1) AS varchar(10)) + '|' + CAST((SELECT "
             "MAX(K) FROM E) AS varchar(10)) + '|' + CAST(ID / 2 AS varchar(10)) FROM M WHERE "
             "ID = 2",
             "5.00|151.00000|1"},
            // A number in place of a sized character column takes its type.
            {"SELECT ISNULL(S, 12345) + '|' + ISNULL(S, 5) + '|' + ISNULL(S, 0.5) FROM M WHERE "
             "ID = 1",
             "*|5|0.5"},
        };
    }
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.query);
        EXPECT_EQ(Run(answer.query), answer.value);
    }
    // A decimal is never cut to a shorter character type: the server fails the statement.
    ExpectEachKeepsTheRows(
        Rows(), {{Oracle() ? "" : "UPDATE E SET V = CAST(D AS varchar(3))", 8115},
                 {Oracle() ? "" : "UPDATE E SET V = CONVERT(char(4), K + 1)", 8115},
                 {Oracle() ? "" : "UPDATE E SET V = CAST(-D * 100 AS varchar(6))", 8115}});
}

INSTANTIATE_TEST_SUITE_P(BothPersonalities, ExpressionTypesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
