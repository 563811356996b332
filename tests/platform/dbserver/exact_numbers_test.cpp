// The exact number columns of both personalities (MS SQL's decimal and bigint, Oracle's NUMBER
// with a precision) through ADO, as a client uses them: a value is kept with every digit the
// column gives it, or refused, saying so, with nothing changed; never stored with other digits.
#include "platform/ado/ado_test_support.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace adotest;

class ExactNumbersTest : public testing::TestWithParam<bool> {
protected:
    bool Oracle() const { return GetParam(); }

    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = Oracle();
        const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
        m_connection =
            Open(made.connect_string + ";User ID=" + made.login + ";Password=" + made.password);
        Run(Oracle() ? "CREATE TABLE X (ID NUMBER(10) PRIMARY KEY, D NUMBER(18), "
                       "E NUMBER(18,4), B NUMBER(20))"
                     : "CREATE TABLE X (ID int PRIMARY KEY, D decimal(18,0), E decimal(18,4), "
                       "B bigint)");
    }

    void Run(const std::string& statement) {
        m_connection->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // The row's three numbers as the client reads them.
    std::string Row() {
        std::string row;
        for (const char* column : {"D", "E", "B"})
            row += std::string(row.empty() ? "" : " ") +
                   Single(m_connection, std::string("SELECT ") + column + " FROM X");
        return row;
    }

    testsupport::TempDir m_dir;
    _ConnectionPtr m_connection;
};

TEST_P(ExactNumbersTest, ValuesKeepTheirDigitsOrAreRefused) {
    struct Case {
        const char* assignment;
        const char* kept; // the column's value afterwards; nullptr: refused
        int personality;  // 0: both, 1: MS SQL only, 2: Oracle only
    };
    const Case kCases[] = {
        // A whole number of up to 18 digits is an exact 8-byte integer.
        {"D = 123456789012345670", "123456789012345670", 0},
        {"B = 9007199254740993", "9007199254740993", 0},
        {"E = 9999999999999.99", "9999999999999.99", 0},
        {"E = 1234.56785", "1234.5679", 0},
        {"D = 1e17", "100000000000000000", 0},
        // An integer beyond a float's digits meets a decimal exactly (a float gives ...992).
        {"B = B * 1.0", "9007199254740993", 0},
        {"B = 9007199254740993 * 1.0", "9007199254740993", 1},
        {"B = B * 1.0e3", "9007199254740993000", 2},
        {"D = D - 78.0", "123456789012345600", 0},
        {"B = 9007199254740993 + 2.0", "9007199254740995", 0},
        {"D = D * E", "185185183518518517", 0},
        {"B = B / 1.0", "9007199254740993", 0},
        {"D = D / 2", "61728394506172839", 0},
        {"D = D / (E - 1)", "246913578024691356", 0},
        // Sums and products that an 8-byte integer or float cannot hold (D + 0.4 would be ...680),
        // texts and literals with more digits than a float keeps (...4.56).
        {"D = D + 0.4", nullptr, 0},
        {"B = B * 1.5", nullptr, 0},
        {"D = D / 4.0", nullptr, 0},
        {"E = 12345678901234.5678", nullptr, 0},
        {"E = '12345678901234.5678'", nullptr, 0},
        {"E = 99999999999999.9999", nullptr, 0},
        {"E = E + 12345678901233.0678", nullptr, 0},
        {"B = 12345678901234567890", nullptr, 2},
        {"B = '12345678901234567890'", nullptr, 2},
    };
    for (const Case& c : kCases) {
        if (c.personality == (Oracle() ? 1 : 2))
            continue;
        const std::string statement = std::string("UPDATE X SET ") + c.assignment;
        SCOPED_TRACE(statement);
        Run("DELETE FROM X");
        Run("INSERT INTO X (ID, D, E, B) VALUES (1, 123456789012345678, 1.5, 9007199254740993)");
        const std::string before = Row();
        if (c.kept) {
            Run(statement);
            const std::string column = std::string(c.assignment).substr(0, 1);
            EXPECT_EQ(Single(m_connection, "SELECT " + column + " FROM X"), c.kept);
            continue;
        }
        const Failure failure = FailureOf([&] { Run(statement); });
        EXPECT_NE(failure.description.find("15 significant digits"), std::string::npos)
            << failure.description;
        EXPECT_EQ(Row(), before);
    }
}

// The column's precision is checked on the number itself: what fits is kept (above), one digit
// more is refused with the server's error.
TEST_P(ExactNumbersTest, NumbersBeyondThePrecisionAreRefusedWithTheServersError) {
    // 99999999999999999999 fits NUMBER(20) but is read as the float 1e20, which does not.
    const char* const kAssignments[] = {"E = 100000000000000", "E = -1e14",
                                        "D = 1000000000000000000", "B = 1e20",
                                        "B = 99999999999999999999"};
    Run("INSERT INTO X (ID, E) VALUES (1, 2.5)");
    for (const char* assignment : kAssignments) {
        const std::string statement = std::string("UPDATE X SET ") + assignment;
        SCOPED_TRACE(statement);
        const Failure failure = FailureOf([&] { Run(statement); });
        EXPECT_EQ(failure.native, Oracle() ? 1438 : 8115) << failure.description;
        EXPECT_EQ(Single(m_connection, "SELECT E FROM X"), "2.5");
    }
}

INSTANTIATE_TEST_SUITE_P(Personalities, ExactNumbersTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
