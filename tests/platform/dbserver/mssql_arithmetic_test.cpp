// Transact-SQL arithmetic that SQLite would answer with NULL: a division by zero and the math
// functions outside their domain fail the statement with the server's error and change nothing.
#include "server_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace servertest;

class MSSqlArithmeticTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection, "CREATE TABLE L (I int, F float); "
                           "INSERT INTO L VALUES (1, 1.5); INSERT INTO L VALUES (2, 0)");
    }

    // The rows are as the fixture wrote them.
    bool RowsKept() {
        return Single(*m_connection, "SELECT COUNT(*) FROM L WHERE (I = 1 AND F = 1.5) OR "
                                     "(I = 2 AND F = 0)") == "2";
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlArithmeticTest, DivisionByZeroAndInvalidOperationsFailTheStatement) {
    struct Case {
        const char* statement;
        int native;
        const char* message;
    };
    const char* kDivide = "Divide by zero error encountered.";
    const char* kInvalid = "An invalid floating point operation occurred.";
    const char* kIntFloatModulo =
        "The data types int and float are incompatible in the modulo operator.";
    const Case kCases[] = {
        {"SELECT 1/0", 8134, kDivide},
        {"SELECT 1 % 0", 8134, kDivide},
        {"SELECT 1.0/0.0", 8134, kDivide},
        {"SELECT 1/'0'", 8134, kDivide},
        {"SELECT I / (I - I) FROM L", 8134, kDivide},
        {"SELECT COUNT(*) FROM L WHERE I = 0 OR 1 / F > 0", 8134, kDivide},
        {"UPDATE L SET I = I / 0", 8134, kDivide},
        {"UPDATE L SET I = 7 % (I - 1)", 8134, kDivide},
        {"UPDATE L SET F = 1 / F", 8134, kDivide},
        {"SELECT I FROM L WHERE I / 0 = 1", 8134, kDivide},
        {"UPDATE L SET I = I / 1e-400", 8134, kDivide}, // too small for a float: zero
        {"UPDATE L SET I = I % 0.000", 8134, kDivide},
        // A remainder of a float (a literal with an exponent is one) is none of the server's.
        {"UPDATE L SET I = I % 0.0e5", 402, kIntFloatModulo},
        {"SELECT 7 % 0.4e-999", 402, kIntFloatModulo},
        {"SELECT SQRT(-1)", 3623, kInvalid},
        {"SELECT LOG(0)", 3623, kInvalid},
        {"SELECT LOG(-1)", 3623, kInvalid},
        {"SELECT LOG10(0)", 3623, kInvalid},
        {"SELECT POWER(-8, 0.5)", 3623, kInvalid},
        {"SELECT ASIN(2)", 3623, kInvalid},
        {"UPDATE L SET F = SQRT(F - 1)", 3623, kInvalid},
        {"SELECT POWER(10.0, 400)", 8115,
         "Arithmetic overflow error converting expression to data type float."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const ServerError error = FailureOf([&] { Run(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_TRUE(RowsKept());
    }
}

TEST_F(MSSqlArithmeticTest, DivisionsAndFunctionsInTheirDomainAnswer) {
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case kCases[] = {
        {"SELECT 7 / 2", "3"},
        {"SELECT -7 % 3", "-1"},
        {"SELECT 7 % 1.5", "1.0"},     // the divisor's fraction is kept
        {"SELECT 5 % 1.5 % 3", "0.5"}, // a remainder is no integer for the next one
        {"SELECT -7.5 % 2", "-1.5"},
        {"SELECT I % 0.5 FROM L WHERE I = 1", "0.0"},
        {"SELECT 2 + 7 % 4 * 2", "8"},
        {"SELECT 7 % NULL", "(null)"},
        {"SELECT 7 / -2", "-3"},
        {"SELECT 0 / I FROM L WHERE I = 2", "0"},
        {"SELECT COUNT(*) FROM L WHERE F / I > 1", "1"},
        {"SELECT 6 / '2'", "3"},
        {"SELECT CASE WHEN SQRT(4) = 2 THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN ROUND(LOG(EXP(2)), 9) = 2 THEN 1 ELSE 0 END",
         "1"}, // the natural logarithm
        {"SELECT CASE WHEN LOG10(1000) = 3 THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN POWER(-8, 3) = -512 THEN 1 ELSE 0 END", "1"},
        {"SELECT SQRT(NULL)", "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
    }
}

} // namespace
