// GETDATE() read for every row of a statement, as the journal's purge reads it: each row gets the
// clock's own text at its reading (a datetime, in the server's steps of 1/300 second), never one
// of an earlier reading, and DATEDIFF reads those texts back as the same times. DATEPART,
// DATENAME, DATEADD and DATEDIFF answer every datepart as the server does for a datetime.
#include "platform/dbserver/server_datetime.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace servertest;

// The clock's reading as GETDATE() gives it: a datetime.
ServerTime Kept(ServerTime time) {
    return *KeptServerTime(time, ServerTimeType::DateTime);
}

class MSSqlDateFunctionsTest : public ServerTest {};

TEST_F(MSSqlDateFunctionsTest, EveryRowReadsTheClockAsItIsThen) {
    auto connection = Open();
    Run(*connection, "CREATE TABLE T (N int)");
    for (int i = 0; i < 200; ++i)
        Run(*connection, "INSERT INTO T (N) VALUES (" + std::to_string(i) + ")");
    ServerTime last = LocalServerNow();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Each pass starts on a later millisecond than every reading before it.
        while (LocalServerNow() <= last) {
        }
        const ServerTime before = LocalServerNow();
        StatementRun run(
            *connection,
            "SELECT GETDATE(), DATEDIFF(mi, GETDATE(), '1900-01-01') FROM T ORDER BY N", {});
        ServerTime previous = Kept(before);
        int rows = 0;
        for (; run.has_row(); run.Next(), ++rows) {
            const std::string text =
                reinterpret_cast<const char*>(sqlite3_column_text(run.statement(), 0));
            const auto time = ParseServerTime(text);
            ASSERT_TRUE(time) << text;
            EXPECT_EQ(FormatServerTime(*time), text);
            EXPECT_GE(*time, previous) << text;
            EXPECT_LE(*time, Kept(LocalServerNow())) << text;
            // The minutes back to the first day count the time read back from its text.
            const std::int64_t minutes = -sqlite3_column_int64(run.statement(), 1);
            EXPECT_GE(minutes, before / 60000);
            EXPECT_LE(minutes, Kept(LocalServerNow()) / 60000);
            previous = *time;
        }
        EXPECT_EQ(rows, 200);
        last = previous;
    }
}

TEST_F(MSSqlDateFunctionsTest, DatepartsAnswerAsTheServers) {
    auto connection = Open();
    struct Answer {
        const char* expression;
        const char* answer; // the value, or the native number of the server's error
    };
    // 2022-01-01 is a Saturday, 2020-12-31 a Thursday (ISO week 53), 2024-12-30 a Monday of
    // ISO week 1 of 2025.
    const Answer kAnswers[] = {
        {"DATEPART(week, '2022-01-01')", "1"},
        {"DATEPART(wk, '2022-01-02')", "2"}, // the first Sunday starts week 2
        {"DATEPART(ww, '2022-12-31')", "53"},
        {"DATEPART(week, '2024-12-30')", "53"},
        {"DATEPART(week, '2023-10-01 10:20')", "40"},
        {"DATENAME(week, '2020-12-31')", "53"},
        {"DATEPART(iso_week, '2022-01-01')", "52"},
        {"DATEPART(isowk, '2021-01-03')", "53"},
        {"DATEPART(isoww, '2021-01-04')", "1"},
        {"DATEPART(iso_week, '2020-12-31')", "53"},
        {"DATEPART(iso_week, '2024-12-30')", "1"},
        {"DATEPART(iso_week, '2027-01-01')", "53"},
        {"DATENAME(isowk, '2024-12-31 23:59')", "1"},
        {"DATEPART(dw, '2022-01-01') * 1000 + DATEPART(dy, '2020-12-31')", "7366"},
        {"DATEPART(mcs, '2023-10-01 10:20:30.123')", "123000"},
        {"DATEPART(microsecond, '2023-10-01 10:20:30')", "0"},
        {"DATEPART(ns, '2023-10-01 10:20:30.997')", "997000000"},
        {"DATEPART(nanosecond, '2023-10-01 10:20:30.005')", "7000000"}, // kept as .007
        {"DATENAME(mcs, '2023-10-01 10:20:30.003')", "3000"},
        {"DATEPART(tz, '2023-10-01')", "0"},
        {"DATENAME(tzoffset, '2023-10-01')", "+00:00"},
        {"DATEPART(tz, NULL)", "(null)"},
        {"DATEPART(iso_week, NULL)", "(null)"},
        {"DATEPART(week, 'no date')", "241"},
        {"DATEDIFF(week, '2022-01-01', '2022-01-02')", "1"}, // Saturday to Sunday
        {"DATEDIFF(wk, '2022-01-02', '2022-01-08')", "0"},   // Sunday to Saturday
        {"DATEDIFF(ww, '2021-12-31', '2022-01-01')", "0"},   // a new year, no Sunday
        {"DATEDIFF(week, '2020-12-31', '2021-01-04')", "1"},
        {"DATEDIFF(dw, '2024-02-28', '2024-03-01')", "2"},
        {"DATEDIFF(yyyy, '2024-12-31', '2025-01-01') + DATEDIFF(q, '2024-12-31', '2025-01-01') +"
         " DATEDIFF(m, '2024-12-31', '2025-01-01') + DATEDIFF(y, '2024-12-31', '2025-01-01')",
         "4"},
        {"DATEDIFF(d, '2024-01-01', '2024-12-31') + DATEDIFF(hh, '10:59', '11:00') +"
         " DATEDIFF(n, '10:59', '11:00') + DATEDIFF(s, '10:59', '11:00')",
         "427"},
        {"DATEDIFF(mcs, '2024-05-17 10:00:00', '2024-05-17 10:00:01.5')", "1500000"},
        {"DATEDIFF(ns, '2024-05-17 10:00:00', '2024-05-17 10:00:02')", "2000000000"},
        {"DATEDIFF(ns, '2024-05-17 10:00:00', '2024-05-17 10:00:03')", "535"},
        {"DATEDIFF(ns, '1753-01-01', '9999-12-31')", "535"},
        {"DATEDIFF(ms, '2024-01-01', '2024-01-25')", "2073600000"},
        {"DATEDIFF(ms, '2024-01-01', '2024-01-26')", "535"},
        {"DATEDIFF(ms, '2024-01-26', '2024-01-01')", "535"},
        {"DATEDIFF(ss, '1900-01-01', '2000-01-01')", "535"},
        {"DATEDIFF(iso_week, '2024-01-01', '2024-02-01')", "9810"},
        {"DATEDIFF(tz, '2024-01-01', '2024-02-01')", "9810"},
        {"DATEADD(mcs, 1, '2024-05-17')", "9810"},
        {"DATEADD(nanosecond, 1, '2024-05-17')", "9810"},
        {"DATEADD(tzoffset, 1, '2024-05-17')", "9810"},
        {"DATEADD(isowk, 1, '2024-05-17')", "9810"},
        {"DATEADD(ns, 1, GETDATE()) WHERE 1 = 0", "9810"}, // refused before any row is read
        {"DATEADD(w, 1, '2024-12-31')", "2025-01-01 00:00:00"},
        {"DATEADD(dw, -1, DATEADD(y, 1, '2024-02-28'))", "2024-02-28 00:00:00"},
        {"DATEADD(ww, 1, DATEADD(dd, 1, '2024-12-31'))", "2025-01-08 00:00:00"},
        {"DATEADD(yyyy, 1, DATEADD(qq, 1, DATEADD(mm, 1, '2023-10-31')))", "2025-02-28 00:00:00"},
        {"DATEADD(n, 1, DATEADD(ss, 1, DATEADD(s, 1, '2024-12-31 23:58:58')))",
         "2025-01-01 00:00:00"},
    };
    for (const Answer& a : kAnswers) {
        const std::string statement = std::string("SELECT ") + a.expression;
        SCOPED_TRACE(statement);
        std::string answer;
        try {
            answer = Single(*connection, statement);
        } catch (const ServerError& error) {
            answer = std::to_string(error.native());
        }
        EXPECT_EQ(answer, a.answer);
    }
}

} // namespace
