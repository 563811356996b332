// SET DATEFORMAT on the MS SQL personality: a date written in numbers is read in the session's
// order wherever a text becomes a datetime (a write into a datetime column, a comparison with
// one, CAST, DATEDIFF, ISDATE), the forms without an order read alike, a time kept in a column
// is read as itself in every order, and the order is the connection's own.
#include "platform/dbserver/connection_pool.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace servertest;

class MSSqlDateOrderTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_connection = Open();
        Run(*m_connection, "CREATE TABLE D (ID int PRIMARY KEY, DT datetime, V varchar(30))");
    }

    // The day (yyyymmdd) a text stands for on the connection as CAST reads it.
    static std::string Day(ServerConnection& connection, const std::string& text) {
        return Single(connection,
                      "SELECT CONVERT(varchar(8), CAST('" + text + "' AS datetime), 112)");
    }

    std::unique_ptr<ServerConnection> m_connection;
};

TEST_F(MSSqlDateOrderTest, ADateInNumbersIsReadInTheSessionsOrder) {
    struct Case {
        const char* order; // as SET DATEFORMAT names it
        const char* text;
        const char* day; // yyyymmdd, or the server's error number
    };
    const Case kCases[] = {
        {"mdy", "01/10/2023", "20230110"},
        {"dmy", "01/10/2023", "20231001"},
        {"DMY", "01-10-2023 10:20", "20231001"},
        {"'dmy'", "01.10.2023", "20231001"},
        {"ymd", "2023/10/01", "20231001"},
        {"ydm", "2023.01.10", "20231001"},
        {"myd", "10/2023/01", "20231001"},
        {"dym", "01-2023-10", "20231001"},
        // The year of four digits is found wherever it stands; the month and the day keep the
        // order between them, so the server reads a date in the ISO order as y-d-m under dmy.
        {"dmy", "2023-10-01", "20230110"},
        {"mdy", "2023-10-01", "20231001"},
        // The forms without an order of their own.
        {"dmy", "20231001", "20231001"},
        {"dmy", "Oct 1 2023", "20231001"},
        {"ydm", "2023-10-01T10:20:00", "20231001"},
        // A date that the order makes impossible.
        {"dmy", "10/13/2023", "242"},
        {"ymd", "2023/13/10", "242"},
    };
    int id = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.text);
        Run(*m_connection, std::string("SET DATEFORMAT ") + c.order);
        const std::string text = c.text;
        const std::string row = std::to_string(++id);
        const std::string insert =
            "INSERT INTO D (ID, DT, V) VALUES (" + row + ", '" + text + "', '" + text + "')";
        if (std::string(c.day).size() == 3) {
            EXPECT_EQ(FailureOf([&] { Run(*m_connection, insert); }).native(), std::stoi(c.day));
            EXPECT_EQ(Single(*m_connection, "SELECT ISDATE('" + text + "')"), "0");
            continue;
        }
        Run(*m_connection, insert);
        // The value written, the literal against the column, CAST of the text column, the
        // literal's CAST, DATEDIFF and ISDATE all read the text alike.
        EXPECT_EQ(Single(*m_connection, "SELECT CONVERT(varchar(8), DT, 112) + ' ' + "
                                        "CONVERT(varchar(8), CAST(V AS datetime), 112) + ' ' + "
                                        "CAST(DATEDIFF(day, '" +
                                            text + "', DT) AS varchar(9)) + ' ' + CAST(ISDATE('" +
                                            text + "') AS varchar(9)) FROM D WHERE ID = " + row +
                                            " AND DT = '" + text + "'"),
                  std::string(c.day) + " " + c.day + " 0 1");
        EXPECT_EQ(Day(*m_connection, text), c.day);
    }
}

TEST_F(MSSqlDateOrderTest, AKeptTimeIsReadAsItselfInEveryOrder) {
    Run(*m_connection, "INSERT INTO D (ID, DT) VALUES (1, '10/13/2023 10:20:30.500')");
    Run(*m_connection, "INSERT INTO D (ID, DT) VALUES (2, '10/01/2023')");
    Run(*m_connection, "UPDATE D SET V = CONVERT(varchar(23), DT, 121)");
    const auto both = [&](const std::string& value) {
        return Single(*m_connection, "SELECT (SELECT " + value +
                                         " FROM D WHERE ID = 1) + ' ' + "
                                         "(SELECT " +
                                         value + " FROM D WHERE ID = 2)");
    };
    ASSERT_EQ(both("CONVERT(varchar(23), DT, 121)"),
              "2023-10-13 10:20:30.500 2023-10-01 00:00:00.000");
    for (const char* order : {"dmy", "ydm", "dym", "myd", "ymd", "mdy"}) {
        SCOPED_TRACE(order);
        Run(*m_connection, std::string("SET DATEFORMAT ") + order);
        // Written again as it is, and as a text of the kept form.
        Run(*m_connection, "UPDATE D SET DT = DT");
        Run(*m_connection, "UPDATE D SET DT = (SELECT b.DT FROM D b WHERE b.ID = D.ID)");
        Run(*m_connection, "UPDATE D SET DT = V");
        EXPECT_EQ(both("CONVERT(varchar(30), DT, 121)"),
                  "2023-10-13 10:20:30.500 2023-10-01 00:00:00.000");
        EXPECT_EQ(Single(*m_connection,
                         "SELECT COUNT(*) FROM D a WHERE a.DT = (SELECT b.DT FROM D b WHERE b.ID "
                         "= a.ID) AND DATEADD(day, 0, a.DT) = a.DT AND CAST(a.V AS datetime) = "
                         "a.DT AND DATEDIFF(ms, a.V, a.DT) = 0"),
                  "2");
    }
}

TEST_F(MSSqlDateOrderTest, TheOrderIsTheConnectionsOwn) {
    auto other = Open();
    Run(*m_connection, "SET DATEFORMAT dmy");
    EXPECT_EQ(Day(*m_connection, "01/10/2023"), "20231001");
    EXPECT_EQ(Day(*other, "01/10/2023"), "20230110");
    Run(*other, "SET DATEFORMAT ydm");
    EXPECT_EQ(Day(*m_connection, "01/10/2023"), "20231001");
    EXPECT_EQ(Day(*other, "2023/01/10"), "20231001");

    // A pooled connection's next user starts with mdy, as a new connection does.
    std::string spid;
    {
        auto pooled = OpenServerConnection(Request());
        Run(*pooled, "SET DATEFORMAT dmy");
        EXPECT_EQ(Day(*pooled, "01/10/2023"), "20231001");
        spid = Single(*pooled, "SELECT @@SPID");
    }
    auto again = OpenServerConnection(Request());
    ASSERT_EQ(Single(*again, "SELECT @@SPID"), spid);
    EXPECT_EQ(Day(*again, "01/10/2023"), "20230110");
}

} // namespace
