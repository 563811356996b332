// The table of the functions each personality serves, walked: every row of it has a case here
// that answers as its server does, so a function added to the table without a case fails.
#include "server_test_support.h"

#include "platform/dbserver/expression_types.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

namespace {

using namespace servertest;

// Each condition is put after a query that ends in WHERE, so the query gives its row 1 only when
// the condition is true. A false condition and one that comes out NULL both give no row, and the
// case fails either way.
struct Case {
    // Must match the row's name letter for letter, case included, because Walk looks the row names
    // up in a set of these strings.
    const char* function; // the row of the table the case stands for
    // An aggregate cannot stand directly in a WHERE clause, so those cases wrap it in a scalar
    // subquery. LOWER and UPPER are compared through ASCII in the SQL Server list, 97 for 'a' and
    // 65 for 'A', which tells the cases apart even where = ignores case.
    const char* condition;
};

// Each condition holds where the function answers as the server does.
constexpr Case kMSSqlCases[] = {
    {"ABS", "ABS(-5) = 5"},
    {"ACOS", "ACOS(1) = 0"},
    {"ASCII", "ASCII('A') = 65"},
    {"ASIN", "ASIN(0) = 0"},
    {"AVG", "(SELECT AVG(n) FROM (SELECT 2 AS n UNION ALL SELECT 4) t) = 3"},
    {"CAST", "CAST('12' AS int) = 12"},
    {"CEILING", "CEILING(1.2) = 2"},
    {"CHAR", "CHAR(65) = 'A'"},
    {"CHARINDEX", "CHARINDEX('b', 'abc') = 2"},
    {"COALESCE", "COALESCE(NULL, 3) = 3"},
    {"CONVERT", "CONVERT(int, '7') = 7"},
    {"COUNT", "(SELECT COUNT(*) FROM (SELECT 1 AS n UNION ALL SELECT 2) t) = 2"},
    {"DATALENGTH", "DATALENGTH('abc') = 3"},
    {"DATEADD", "DATEADD(day, 1, '20240131') = '20240201'"},
    {"DATEDIFF", "DATEDIFF(day, '20240101', '20240201') = 31"},
    {"DATENAME", "DATENAME(month, '20240517') = 'May'"},
    {"DATEPART", "DATEPART(month, '20240517') = 5"},
    {"DAY", "DAY('20240517') = 17"},
    {"EXP", "EXP(0) = 1"},
    {"FLOOR", "FLOOR(1.7) = 1"},
    {"GETDATE", "GETDATE() > '20200101'"},
    {"HOST_NAME", "HOST_NAME() IS NOT NULL"},
    {"IDENT_CURRENT", "IDENT_CURRENT('I') = 1"},
    {"ISDATE", "ISDATE('20240517') = 1"},
    {"ISNULL", "ISNULL(NULL, 4) = 4"},
    {"ISNUMERIC", "ISNUMERIC('12') = 1"},
    {"LEFT", "LEFT('abc', 2) = 'ab'"},
    {"LEN", "LEN('abc  ') = 3"},
    {"LOG", "LOG(1) = 0"},
    {"LOG10", "LOG10(100) = 2"},
    {"LOWER", "ASCII(LOWER('A')) = 97"},
    {"LTRIM", "DATALENGTH(LTRIM('  a')) = 1"},
    {"MAX", "(SELECT MAX(n) FROM (SELECT 1 AS n UNION ALL SELECT 2) t) = 2"},
    {"MIN", "(SELECT MIN(n) FROM (SELECT 1 AS n UNION ALL SELECT 2) t) = 1"},
    {"MONTH", "MONTH('20240517') = 5"},
    {"NCHAR", "NCHAR(65) = 'A'"},
    {"NULLIF", "NULLIF(1, 1) IS NULL"},
    {"OBJECT_ID", "OBJECT_ID('I') IS NOT NULL"},
    {"OBJECTPROPERTY", "OBJECTPROPERTY(OBJECT_ID('I'), 'IsUserTable') = 1"},
    {"PATINDEX", "PATINDEX('%b%', 'abc') = 2"},
    {"POWER", "POWER(2, 3) = 8"},
    {"REPLACE", "REPLACE('abc', 'b', 'x') = 'axc'"},
    {"RIGHT", "RIGHT('abc', 2) = 'bc'"},
    {"ROUND", "ROUND(1.25, 1) = 1.3"},
    {"RTRIM", "DATALENGTH(RTRIM('a  ')) = 1"},
    {"SCOPE_IDENTITY", "SCOPE_IDENTITY() = 1"},
    {"SPACE", "DATALENGTH(SPACE(3)) = 3"},
    {"SQRT", "SQRT(16) = 4"},
    {"STR", "STR(12.5, 6, 1) = '  12.5'"},
    {"STUFF", "STUFF('abcdef', 2, 3, 'X') = 'aXef'"},
    {"SUBSTRING", "SUBSTRING('abc', 2, 1) = 'b'"},
    {"SUM", "(SELECT SUM(n) FROM (SELECT 1 AS n UNION ALL SELECT 2) t) = 3"},
    {"UPPER", "ASCII(UPPER('a')) = 65"},
    {"YEAR", "YEAR('20240517') = 2024"},
};

// The conditions read nothing but literals and DUAL, so this list needs no table set up. AVG of 1
// and 2 must be 1.5 here, while the SQL Server list averages 2 and 4 to a whole 3. Month
// arithmetic is tried at its edge: one month after 2024-01-31 is 2024-02-29, the last day of a
// leap February. NEXT_DAY starts on a Friday, so the next Monday is three days on, 2024-05-20.
constexpr Case kOracleCases[] = {
    {"ABS", "ABS(-5) = 5"},
    {"ACOS", "ACOS(1) = 0"},
    {"ADD_MONTHS", "ADD_MONTHS(DATE '2024-01-31', 1) = DATE '2024-02-29'"},
    {"ASIN", "ASIN(0) = 0"},
    {"AVG", "(SELECT AVG(n) FROM (SELECT 1 AS n FROM DUAL UNION ALL SELECT 2 FROM DUAL)) = 1.5"},
    {"BITAND", "BITAND(6, 3) = 2"},
    {"CAST", "CAST('12' AS NUMBER(5)) = 12"},
    {"CEIL", "CEIL(1.2) = 2"},
    {"CHR", "CHR(65) = 'A'"},
    {"COALESCE", "COALESCE(NULL, 3) = 3"},
    {"CONCAT", "CONCAT('a', 'b') = 'ab'"},
    {"COUNT", "(SELECT COUNT(*) FROM DUAL) = 1"},
    {"DECODE", "DECODE(2, 1, 'a', 2, 'b', 'c') = 'b'"},
    {"EXTRACT", "EXTRACT(YEAR FROM DATE '2024-05-17') = 2024"},
    {"FLOOR", "FLOOR(1.7) = 1"},
    {"GETDATE", "GETDATE() > DATE '2020-01-01'"},
    {"GREATEST", "GREATEST(1, 3, 2) = 3"},
    {"INITCAP", "INITCAP('ab cd') = 'Ab Cd'"},
    {"INSTR", "INSTR('abc', 'c') = 3"},
    {"LAST_DAY", "LAST_DAY(DATE '2024-02-10') = DATE '2024-02-29'"},
    {"LEAST", "LEAST(1, 3, 2) = 1"},
    {"LENGTH", "LENGTH('abc') = 3"},
    {"LN", "LN(1) = 0"},
    {"LOG", "LOG(10, 100) = 2"},
    {"LOWER", "LOWER('AB') = 'ab'"},
    {"LPAD", "LPAD('a', 3, '*') = '**a'"},
    {"LTRIM", "LTRIM('  a') = 'a'"},
    {"MAX", "(SELECT MAX(n) FROM (SELECT 1 AS n FROM DUAL UNION ALL SELECT 2 FROM DUAL)) = 2"},
    {"MIN", "(SELECT MIN(n) FROM (SELECT 1 AS n FROM DUAL UNION ALL SELECT 2 FROM DUAL)) = 1"},
    {"MOD", "MOD(7, 3) = 1"},
    {"MONTHS_BETWEEN", "MONTHS_BETWEEN(DATE '2024-03-01', DATE '2024-01-01') = 2"},
    {"NEXT_DAY", "NEXT_DAY(DATE '2024-05-17', 'MONDAY') = DATE '2024-05-20'"},
    {"NULLIF", "NULLIF(1, 1) IS NULL"},
    {"NVL", "NVL(NULL, 4) = 4"},
    {"NVL2", "NVL2(1, 'a', 'b') = 'a'"},
    {"POWER", "POWER(2, 3) = 8"},
    {"REPLACE", "REPLACE('abc', 'b', 'x') = 'axc'"},
    {"ROUND", "ROUND(1.25, 1) = 1.3"},
    {"RPAD", "RPAD('a', 3, '*') = 'a**'"},
    {"RTRIM", "LENGTH(RTRIM('a  ')) = 1"},
    {"SQRT", "SQRT(16) = 4"},
    {"SUBSTR", "SUBSTR('abc', 2, 1) = 'b'"},
    {"SUM", "(SELECT SUM(n) FROM (SELECT 1 AS n FROM DUAL UNION ALL SELECT 2 FROM DUAL)) = 3"},
    {"TO_CHAR", "TO_CHAR(12) = '12'"},
    {"TO_DATE", "TO_DATE('2024-05-17', 'YYYY-MM-DD') = DATE '2024-05-17'"},
    {"TO_NUMBER", "TO_NUMBER('12') = 12"},
    {"TRANSLATE", "TRANSLATE('abc', 'b', 'x') = 'axc'"},
    {"TRIM", "LENGTH(TRIM('  a  ')) = 1"},
    {"TRUNC", "TRUNC(1.7) = 1"},
    {"UPPER", "UPPER('ab') = 'AB'"},
};

// Compares the list of cases with the table in both directions: a case without a row fails inside
// the first loop of Walk, a row without a case in the second. A change to the table therefore
// needs the matching change in the list of its dialect.
class ServedFunctionsTest : public ServerTest {
protected:
    // Every row of the dialect's table has a case, and every case answers.
    static void Walk(ServerConnection& connection, NumberDialect dialect,
                     std::span<const Case> cases, const std::string& query) {
        // Filled by the first loop and read by the second, so the order of the two loops matters.
        // Being a set, it lets a function have several cases.
        std::set<std::string> covered;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.condition);
            // An expectation rather than an assertion, so that one wrong name does not hide the
            // results of the cases after it.
            EXPECT_NE(FunctionResultOf(dialect, c.function), nullptr)
                << c.function << " is no row of the table";
            // The name counts as covered even if its condition fails below; that failure is
            // reported by itself and not a second time as a missing case.
            covered.insert(c.function);
            // The query has to end in a blank, since the condition is joined straight to it:
            // "SELECT 1 WHERE " and "ABS(-5) = 5" make one statement.
            EXPECT_EQ(Single(connection, query + c.condition), "1");
        }
        // Goes by the table and not by the cases, which is how a newly added row is noticed.
        for (const FunctionResult& row : FunctionResults(dialect))
            EXPECT_TRUE(covered.count(std::string(row.name)))
                << "the row " << row.name << " has no case";
    }
};

TEST_F(ServedFunctionsTest, EveryMSSqlRowAnswersAsTheServer) {
    auto connection = Open();
    Run(*connection, "CREATE TABLE I (ID int IDENTITY(1,1), V int)");
    // Exactly one row goes in: the identity starts at 1, so IDENT_CURRENT('I') and
    // SCOPE_IDENTITY() both answer 1. A second insert would make them 2 and fail both cases. It
    // must also run on the connection that is walked, as SCOPE_IDENTITY belongs to the session.
    Run(*connection, "INSERT INTO I (V) VALUES (5)");
    Walk(*connection, NumberDialect::MSSql, kMSSqlCases, "SELECT 1 WHERE ");
}

TEST_F(ServedFunctionsTest, EveryOracleRowAnswersAsTheServer) {
    ServerConnection connection(OracleRequest());
    Walk(connection, NumberDialect::Oracle, kOracleCases, "SELECT 1 FROM DUAL WHERE ");
}

// hex and typeof are built into SQLite, and hex('a') = '61' would even hold there, so a refusal
// shows that the engine's own functions do not shine through. NOSUCH is known to neither side.
TEST_F(ServedFunctionsTest, FunctionsOfNoRowAreRefusedWhereTheirTypeDecides) {
    auto connection = Open();
    for (const char* statement :
         {"SELECT 1 WHERE hex('a') = '61'", "SELECT 1 WHERE typeof(1) = 'x'",
          "SELECT 1 WHERE NOSUCH(1) = 1"}) {
        SCOPED_TRACE(statement);
        // Only the refusal counts; the error handed back is dropped, so its number and wording are
        // left open here.
        FailureOf([&] { Run(*connection, statement); });
    }
}

} // namespace
