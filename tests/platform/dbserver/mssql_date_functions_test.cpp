// GETDATE() read for every row of a statement, as the journal's purge reads it: each row gets the
// clock's own text at its reading (a datetime, in the server's steps of 1/300 second), never one
// of an earlier reading, and DATEDIFF reads those texts back as the same times.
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

} // namespace
