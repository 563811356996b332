// Values written to and compared with the number columns of the MS SQL personality: converted to
// the column's type as the server converts them, or refused with the server's error, and never
// stored as a text or beyond the type's range.
#include "server_test_support.h"
#include "support/stored_value.h"

#include <gtest/gtest.h>

namespace {

using namespace servertest;

// Each test starts with its own connection and a table N of one row: ID 1, I 7 and NULL in the
// other columns. The tests send a statement through the personality and then check either the
// converted value or the error number. The 7 is the marker: after a refused statement it must
// still be there. Statements without a WHERE clause rely on the table having just this row.
class MSSqlNumberColumnsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection,
            "CREATE TABLE N (ID int PRIMARY KEY, I int, S smallint, T tinyint, "
            "B bigint, D decimal(5,2), F float); INSERT INTO N (ID, I) VALUES (1, 7)");
    }

    std::unique_ptr<ServerConnection> m_connection;
};

// The error number depends on the source as well as on the column. A number out of range gives
// 8115 for the integer columns. A text out of range gives 248 for int, 244 for smallint and
// tinyint, and 8114 for bigint. A text that is no number gives 245 for int and 8114 for decimal
// and float.
TEST_F(MSSqlNumberColumnsTest, WrittenValuesAreConvertedToTheColumnsType) {
    struct Case {
        const char* assignment;
        int native;         // 0: written
        const char* stored; // the column's value afterwards, with its SQLite type
    };
    // An integer column cuts -1.7 to -1, but decimal(5,2) rounds -1.2351 to -1.24. Rounding comes
    // before the range check: '999.995' becomes 1000.00, which needs six digits where the type
    // holds five, so it fails with 8115.
    const Case kCases[] = {
        {"I = 2147483647", 0, "2147483647 integer"},
        {"I = -2147483648", 0, "-2147483648 integer"},
        {"I = 2147483648", 8115, nullptr},
        {"I = 99999999999", 8115, nullptr},
        {"I = '12'", 0, "12 integer"},
        {"I = ' -7 '", 0, "-7 integer"},
        {"I = ''", 0, "0 integer"},
        {"I = '99999999999'", 248, nullptr},
        {"I = '1.7'", 245, nullptr},
        {"I = 'abc'", 245, nullptr},
        {"I = '12abc'", 245, nullptr},
        {"I = 1e3", 0, "1000 integer"},
        // A number's fraction is cut off in an integer column, rounded to a decimal's scale.
        {"I = 1.7", 0, "1 integer"},
        {"I = -1.7", 0, "-1 integer"},
        {"S = 2.999", 0, "2 integer"},
        {"B = -2.5", 0, "-2 integer"},
        {"D = 1.234", 0, "1.23 real"},
        {"D = -1.2351", 0, "-1.24 real"},
        {"D = I / 3.0", 0, "2.33 real"},
        {"F = 1.234", 0, "1.234 real"},
        {"I = 1e10", 8115, nullptr},
        {"S = 32767", 0, "32767 integer"},
        {"S = 32768", 8115, nullptr},
        {"S = '40000'", 244, nullptr},
        {"T = 255", 0, "255 integer"},
        {"T = -1", 8115, nullptr},
        {"T = '256'", 244, nullptr},
        {"B = 9223372036854775807", 0, "9223372036854775807 integer"},
        {"B = '9223372036854775808'", 8114, nullptr},
        {"B = 1e19", 8115, nullptr},
        {"D = '1.234'", 0, "1.23 real"},
        {"D = '-1.235'", 0, "-1.24 real"},
        {"D = '999.995'", 8115, nullptr},
        {"D = 'abc'", 8114, nullptr},
        {"D = '1e3'", 8114, nullptr},
        {"F = '1e3'", 0, "1000.0 real"},
        {"F = 'abc'", 8114, nullptr},
        {"F = '0x10'", 8114, nullptr},
    };
    for (const Case& c : kCases) {
        const std::string statement = std::string("UPDATE N SET ") + c.assignment + " WHERE ID = 1";
        SCOPED_TRACE(statement);
        Run(*m_connection, "UPDATE N SET I = 7, S = NULL, T = NULL, B = NULL, D = NULL, F = NULL");
        // The first character of the assignment is the column, which works only while the names in
        // N are one letter long.
        const std::string column = std::string(c.assignment).substr(0, 1);
        // What the column holds, with the engine's type of it, read on the file below the
        // personality.
        const std::string read = "SELECT " + column + " || ' ' || typeof(" + column + ") FROM N";
        if (c.native == 0) {
            // The row the statement wrote is the one it counts, its value kept to the type or not.
            std::int64_t counted = -1;
            // The count starts at -1, so an unexpected failure also fails the next check, and the
            // loop still goes on to the remaining cases.
            EXPECT_NO_THROW(counted =
                                StatementRun(*m_connection, statement, {}).records_affected());
            EXPECT_EQ(counted, 1);
            EXPECT_EQ(testsupport::StoredValue(m_dir.file("srv/SALES.db"), read), c.stored);
            continue;
        }
        const ServerError error = FailureOf([&] { Run(*m_connection, statement); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(Single(*m_connection, "SELECT I FROM N"), "7");
    }
}

// The wording differs by failure. A text refused by int is quoted in the message, an arithmetic
// overflow names only the type, and a text refused by decimal is reported as varchar to numeric
// without its value. The SELECT cases show that computed values and sums beyond bigint fail like
// written ones.
TEST_F(MSSqlNumberColumnsTest, FailuresNameTheValueAndTheType) {
    struct Case {
        const char* statement;
        const char* message;
    };
    const Case kCases[] = {
        {"UPDATE N SET I = 'abc'",
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"UPDATE N SET I = '99999999999'", "The conversion of the varchar value '99999999999' "
                                           "overflowed an int column. Maximum integer value "
                                           "exceeded."},
        {"UPDATE N SET I = 99999999999",
         "Arithmetic overflow error converting expression to data type int."},
        {"UPDATE N SET S = 99999",
         "Arithmetic overflow error converting expression to data type smallint."},
        {"UPDATE N SET B = 1e19",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT 9223372036854775807 + B FROM (SELECT 1 AS B)",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT sum(B) FROM (SELECT 9223372036854775807 AS B UNION ALL SELECT 1)",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT CAST('abc' AS int)",
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"SELECT CAST('1.5x' AS decimal(5,2))", "Error converting data type varchar to numeric."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // EXPECT_STREQ compares the characters, not the pointers. The error is a temporary that
        // lives until the comparison is done, so its what() must not be kept in a pointer for
        // later use.
        EXPECT_STREQ(FailureOf([&] { Run(*m_connection, c.statement); }).what(), c.message);
    }
}

// A text bound to a parameter must be refused just as a literal is. For bigint, '12abc' gives 245,
// while a numeric text that is too large gives 8114 in the first test.
TEST_F(MSSqlNumberColumnsTest, BoundTextsThatAreNoNumberAreRefused) {
    struct Case {
        const char* statement;
        int native;
    };
    const Case kCases[] = {
        {"UPDATE N SET I = ?", 245},
        {"UPDATE N SET D = ?", 8114},
        {"UPDATE N SET F = ?", 8114},
        {"INSERT INTO N (ID, B) VALUES (2, ?)", 245},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        const ServerError error =
            FailureOf([&] { StatementRun(*m_connection, c.statement, {SqlValue::Text("12abc")}); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(Joined(*m_connection, "SELECT count(*), MAX(I) FROM N"), "1=7");
    }
}

TEST_F(MSSqlNumberColumnsTest, ComparisonsAndCastsConvertTextsAsTheServerDoes) {
    struct Case {
        const char* statement;
        const char* answer; // nullptr: refused with 245
    };
    // The text converts to the type of the column or cast, so ' 7' equals 7, and '12abc' fails the
    // whole IN list. The source matters in a cast: the number 1.7 is cut to 1, the text '1.7' is
    // refused. A decimal rounds a half away from zero, 2.5 to 3.
    const Case kCases[] = {
        {"SELECT count(*) FROM N WHERE I = 'abc'", nullptr},
        {"SELECT count(*) FROM N WHERE I IN (8, '12abc')", nullptr},
        {"SELECT count(*) FROM N WHERE I = ' 7'", "1"},
        {"SELECT count(*) FROM N WHERE I BETWEEN '6' AND '8'", "1"},
        {"SELECT CAST('12abc' AS int)", nullptr},
        {"SELECT CAST('1.7' AS int)", nullptr},
        {"SELECT CAST(1.7 AS int)", "1"},
        {"SELECT CAST(-1.7 AS int)", "-1"},
        {"SELECT CAST(' 42 ' AS int)", "42"},
        {"SELECT CAST('1.234' AS decimal(5,2))", "1.23"},
        {"SELECT CAST(2.5 AS decimal(1,0))", "3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        if (c.answer) {
            EXPECT_EQ(Single(*m_connection, c.statement), c.answer);
            continue;
        }
        const ServerError error = FailureOf([&] { Single(*m_connection, c.statement); });
        EXPECT_EQ(error.native(), 245) << error.what();
        EXPECT_EQ(error.kind(), ErrorKind::Conversion);
    }
}

// ELEMENT is used without being created here, so this checks that conversion also covers tables
// other than those a test makes itself.
TEST_F(MSSqlNumberColumnsTest, TheSharedTablesKeepTheirIntegerRanges) {
    struct Case {
        std::string statement;
        int native;
    };
    const Case kCases[] = {
        {"UPDATE ELEMENT SET FILE_PROPS_DIRTY = 99999999999", 8115},
        {"INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, FILE_PROPS_DIRTY) VALUES (1, 'E', 'abc')", 245},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // Emptying the table first leaves exactly one row for each case, with FILE_PROPS_DIRTY
        // unset.
        Run(*m_connection, "DELETE FROM ELEMENT");
        Run(*m_connection, "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE) VALUES (2, 'E')");
        EXPECT_EQ(FailureOf([&] { Run(*m_connection, c.statement); }).native(), c.native);
        // The count drops to 0 if the refused UPDATE stored its number after all.
        EXPECT_EQ(
            Single(*m_connection, "SELECT count(*) FROM ELEMENT WHERE FILE_PROPS_DIRTY IS NULL"),
            "1");
    }
}

} // namespace
