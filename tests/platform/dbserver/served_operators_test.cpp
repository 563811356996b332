// Operators and conversions by their operands' type families: a pair a row of the served table
// names answers as its server, every other pair is refused with the server's error or as not
// served by the personality, and the statement that asked for it changes nothing.
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace servertest;

// The answer decides how Check treats a case. With an answer, says stays nullptr and is not read;
// without one, says must be set, because it is passed to a string search that cannot take a null
// pointer.
struct Case {
    // A statement run as it stands on the table T of the test. The cases share that table and run
    // in order, so one that is served must not change it.
    const char* text;
    const char* answer; // nullptr: refused
    const char* says;   // of a refusal: what its message holds
};

// On a table T of two rows (ID 1 'a' 2.50 2023-01-01; ID 2 'b' NULL NULL).
const std::vector<Case> kMSSqlCases = {
    {"SELECT '6' / 2", "3", nullptr},
    {"SELECT 7 % '4'", "3", nullptr},
    {"SELECT COUNT(*) FROM T WHERE -ID = -1", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE N LIKE '2.50'", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE ID IN ('1', 3)", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE D BETWEEN '20221231' AND 45000", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE D + '19000102' = '20230102'", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE NULL - D IS NULL", "2", nullptr},
    {"SELECT COUNT(*) FROM T WHERE CURRENT_TIMESTAMP - D IS NOT NULL", "1", nullptr},
    {"SELECT V - V FROM T", nullptr, "Operand data type varchar is invalid for subtract operator."},
    {"SELECT 'a' * 'b'", nullptr, "Operand data type varchar is invalid for multiply operator."},
    {"SELECT COUNT(*) FROM T WHERE D * 2 > 0", nullptr,
     "Operand data type datetime is invalid for multiply operator."},
    {"SELECT COUNT(*) FROM T WHERE 2 / D > 0", nullptr,
     "Operand data type datetime is invalid for divide operator."},
    {"SELECT D % 2 FROM T", nullptr, "Operand data type datetime is invalid for modulo operator."},
    {"SELECT COUNT(*) FROM T WHERE -V = 0", nullptr,
     "Operand data type varchar is invalid for minus operator."},
    {"SELECT -D FROM T", nullptr, "Operand data type datetime is invalid for minus operator."},
    {"SELECT COUNT(*) FROM T WHERE V & 1 = 0", nullptr,
     "The data types varchar and int are incompatible in the '&' operator."},
    {"SELECT COUNT(*) FROM T WHERE N | 1 = 3", nullptr,
     "The data types decimal and int are incompatible in the '|' operator."},
    {"SELECT COUNT(*) FROM T WHERE ID & 1 = 1", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE 44926 - D = '19000102'", "1", nullptr},
    {"SELECT CAST(D AS int) FROM T WHERE ID = 1", "44925", nullptr},
    {"SELECT CAST(D AS money) FROM T", nullptr,
     "not served by this personality: CAST of datetime to money"},
    {"SELECT CONVERT(numeric(10, 2), D) FROM T", nullptr,
     "not served by this personality: CONVERT of datetime to numeric"},
    {"SELECT COUNT(*) FROM T WHERE V ^ 1 = 0", nullptr,
     "The data types varchar and int are incompatible in the '^' operator."},
    {"UPDATE T SET ID = D WHERE ID = 1", nullptr,
     "Implicit conversion from data type datetime to int is not allowed."},
    {"INSERT INTO T (ID, N) SELECT 3, D FROM T WHERE ID = 1", nullptr,
     "Implicit conversion from data type datetime to decimal is not allowed."},
};

// The same date behaves differently by context here. As text it is '01-JAN-23', so LIKE '2023%'
// counts 0 rows, yet IN with '2023-01-01' compares dates and counts 1. A number loses its trailing
// zero as text, so 2.50 is matched by LIKE '2.5', where the SQL Server list needs '2.50'. Refusals
// listed with a bare ORA-01722 are checked by the number alone.
const std::vector<Case> kOracleCases = {
    {"SELECT '6' * '2' FROM DUAL", "12", nullptr},
    {"SELECT COUNT(*) FROM T WHERE D - 1 < D", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE SYSDATE - D IS NOT NULL", "1", nullptr},
    {"SELECT ID || V FROM T WHERE ID = 1", "1a", nullptr},
    {"SELECT COUNT(*) FROM T WHERE -N = -2.5", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE N LIKE '2.5'", "1", nullptr},
    {"SELECT COUNT(*) FROM T WHERE D IN ('2023-01-01', '2023-01-02')", "1", nullptr},
    {"SELECT D + D FROM T", nullptr, "ORA-00975: date + date not allowed"},
    {"SELECT COUNT(*) FROM T WHERE D * 2 > 0", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT 2 / D FROM T", nullptr, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT 1 - D FROM T", nullptr, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT COUNT(*) FROM T WHERE -D IS NULL", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT COUNT(*) FROM T WHERE ID % 2 = 1", nullptr, "ORA-00911: invalid character"},
    {"SELECT COUNT(*) FROM T WHERE D || 'x' LIKE '01-JAN-23x'", "1", nullptr},
    {"SELECT D + 'x' FROM T", nullptr, "ORA-01722"},
    {"SELECT COUNT(*) FROM T WHERE -V = 0", nullptr, "ORA-01722"},
    {"SELECT COUNT(*) FROM T WHERE D LIKE '2023%'", "0", nullptr},
    {"SELECT CAST(D AS NUMBER) FROM T", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT TO_NUMBER(D) FROM T", nullptr, "ORA-01722"},
    {"UPDATE T SET ID = D WHERE ID = 1", nullptr,
     "ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
    {"SELECT COUNT(*) FROM T WHERE CAST(D AS VARCHAR2(9)) = '01-JAN-23'", "1", nullptr},
    {"INSERT INTO T (ID, D) VALUES (3, 5)", nullptr,
     "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
};

// Each test builds T in the types of its own server and hands the connection to Check, which runs
// the list and then looks at the table.
class ServedOperatorsTest : public ServerTest {
protected:
    // Expects T to hold exactly two rows, with V 'a' in the row whose ID is 1; the closing checks
    // depend on that.
    void Check(ServerConnection& connection, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // Null is what marks a refusal, so an expected SQL NULL would have to be given as the
            // text Single returns for it and not as nullptr.
            if (c.answer) {
                EXPECT_EQ(Single(connection, c.text), c.answer);
                continue;
            }
            const ServerError error = FailureOf([&] { Single(connection, c.text); });
            // Looks for the text anywhere in the message, so a case may give just the part that
            // matters, such as an error number.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        // Nothing a refused statement asked for was done.
        EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM T"), "2");
        // An UPDATE that had set the ID of row 1 to its date would leave no row with ID 1 to find
        // here, and an INSERT that went through would have made the count above 3.
        EXPECT_EQ(Single(connection, "SELECT V FROM T WHERE ID = 1"), "a");
    }
};

// T has one column for each type family the cases pair up, and the refusals name those types in
// their messages: varchar, decimal and datetime.
TEST_F(ServedOperatorsTest, MSSqlServesThePairsItsRowsNameAndRefusesTheRest) {
    auto connection = Open();
    Run(*connection, "CREATE TABLE T (ID int PRIMARY KEY, V varchar(20), N decimal(10,2), "
                     "D datetime)");
    // As a number this date is 44925, the days since 1900-01-01. The cases build on that: 44926 -
    // D is 1, which is the date 1900-01-02, and D lies below the 45000 of the BETWEEN case.
    Run(*connection, "INSERT INTO T VALUES (1, 'a', 2.50, '20230101')");
    // N and D stay NULL in this row, so conditions on them count one row, as CURRENT_TIMESTAMP - D
    // IS NOT NULL does. NULL - D IS NULL holds for both rows and counts 2.
    Run(*connection, "INSERT INTO T (ID, V) VALUES (2, 'b')");
    Check(*connection, kMSSqlCases);
}

// Works on a database of its own, because the personality is chosen when the database is made, by
// the last argument of the call below.
TEST_F(ServedOperatorsTest, OracleServesThePairsItsRowsNameAndRefusesTheRest) {
    CreateServerDatabase(m_dir.file("ORA.db"), "sales", "Secret-1", "oracle");
    // The catalog is left unset: with this provider the data source alone names the database, here
    // by the path of the file just made.
    ConnectRequest oracle;
    oracle.provider = "OraOLEDB.Oracle";
    oracle.data_source = m_dir.file("ORA.db");
    oracle.login = "sales";
    oracle.password = "Secret-1";
    ServerConnection connection(oracle);
    Run(connection, "CREATE TABLE T (ID NUMBER(10) PRIMARY KEY, V VARCHAR2(20), N NUMBER(10,2), "
                    "D DATE)");
    // The DATE literal gives the day without relying on a text format, so the cases that do turn
    // dates into text are the ones that test it.
    Run(connection, "INSERT INTO T VALUES (1, 'a', 2.50, DATE '2023-01-01')");
    // Leaves N and D NULL as in the SQL Server test, which is why D - 1 < D counts one row and not
    // two.
    Run(connection, "INSERT INTO T (ID, V) VALUES (2, 'b')");
    Check(connection, kOracleCases);
}

} // namespace
