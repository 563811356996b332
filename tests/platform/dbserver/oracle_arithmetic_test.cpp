// Oracle arithmetic that SQLite would answer with NULL: a division by zero and the math functions
// outside their domain fail the statement with Oracle's error and change nothing.
#include "oracle_test_support.h"

namespace {

using namespace oracletest;

// The table is built anew in SetUp for each test, through a connection that the fixture keeps for
// the test body.
class OracleArithmeticTest : public OracleTest {
protected:
    void SetUp() override {
        OracleTest::SetUp();
        m_connection = Connect();
        Run(m_connection, "CREATE TABLE L (I NUMBER(10), F FLOAT)");
        Run(m_connection, "INSERT INTO L VALUES (1, 1.5)");
        // The 0 in F makes 1 / F and LN(F) fail on this row only. Row 1 has a valid result, so an
        // update that stopped halfway would show as a changed row 1.
        Run(m_connection, "INSERT INTO L VALUES (2, 0)");
    }

    _ConnectionPtr m_connection;
};

// Each failure leaves the rows as they were; the same operators and functions answer within their
// domain.
TEST_F(OracleArithmeticTest, DivisionByZeroAndArgumentsOutOfRangeFailTheStatement) {
    struct Case {
        const char* statement;
        LONG native;
        const char* message;
    };
    const char* kDivide = "ORA-01476: divisor is equal to zero";
    // The error names the offending argument: the second one for LOG(10, -0.5), the first for
    // POWER(-8, 0.5). It is written as Oracle writes numbers, without a zero before the point,
    // hence '-.5'.
    const Case kCases[] = {
        {"SELECT 1/0 FROM DUAL", 1476, kDivide},
        {"SELECT 1.5/0.0 FROM DUAL", 1476, kDivide},
        {"SELECT 1/'0' FROM DUAL", 1476, kDivide},
        {"SELECT I / (I - I) FROM L", 1476, kDivide},
        {"UPDATE L SET I = I / 0", 1476, kDivide},
        {"UPDATE L SET F = 1 / F", 1476, kDivide},
        {"SELECT I FROM L WHERE I / 0 = 1", 1476, kDivide},
        {"UPDATE L SET I = I / 1e-400", 1476, kDivide}, // too small for a number: zero
        {"SELECT SQRT(-1) FROM DUAL", 1428, "ORA-01428: argument '-1' is out of range"},
        {"SELECT LN(0) FROM DUAL", 1428, "ORA-01428: argument '0' is out of range"},
        {"SELECT LOG(10, -0.5) FROM DUAL", 1428, "ORA-01428: argument '-.5' is out of range"},
        {"SELECT POWER(-8, 0.5) FROM DUAL", 1428, "ORA-01428: argument '-8' is out of range"},
        {"SELECT ACOS(1.5) FROM DUAL", 1428, "ORA-01428: argument '1.5' is out of range"},
        {"UPDATE L SET F = LN(F)", 1428, "ORA-01428: argument '0' is out of range"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const Failure failure = FailureOf([&] { Run(m_connection, c.statement); });
        EXPECT_EQ(failure.native, c.native) << failure.description;
        // rfind from position 0 can match only at the start, so further text may follow the
        // message.
        EXPECT_EQ(failure.description.rfind(c.message, 0), 0u) << failure.description;
        // Read back after the queries too, which also shows that the connection still works after
        // a failure.
        EXPECT_EQ(Column(m_connection, "SELECT I || ':' || F FROM L ORDER BY I"),
                  (std::vector<std::string>{"1:1.5", "2:0"}));
    }
    struct Answer {
        const char* expression;
        const char* answer;
    };
    // SQLite alone would give 3 for 7 / 2 and NULL for MOD(7, 0). The CASE forms compare the
    // result as a number, so the way a float is printed does not matter. The count is 1 because
    // 1.5 / 1 exceeds 1 and 0 / 2 does not.
    const Answer kAnswers[] = {
        {"7 / 2", "3.5"},
        {"MOD(7, 0)", "7"},
        {"CASE WHEN SQRT(4) = 2 THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN LOG(10, 100) = 2 THEN 1 ELSE 0 END", "1"},
        {"CASE WHEN POWER(-2, 3) = -8 THEN 1 ELSE 0 END", "1"},
        {"(SELECT COUNT(*) FROM L WHERE F / I > 1)", "1"},
    };
    for (const Answer& c : kAnswers) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Single(m_connection, std::string("SELECT ") + c.expression + " FROM DUAL"),
                  c.answer);
    }
}

} // namespace
