#include "platform/ado/bulk_value.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

using platform::ado::BulkValue;
using platform::ado::ReadBulkValue;

// The first column of "SELECT <expression>" read as the type.
BulkValue Read(const std::string& expression, DBTYPE type, DBLENGTH text_bytes = 100) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* stmt = nullptr;
    BulkValue value;
    value.text = "left over";
    if (sqlite3_prepare_v2(db, ("SELECT " + expression).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        ReadBulkValue(stmt, 0, type, text_bytes, value);
    else
        ADD_FAILURE() << expression << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

TEST(BulkValue, NumbersAndTheirStatus) {
    struct Case {
        const char* expression;
        DBTYPE type;
        DBSTATUS status;
        double number;
        ULONGLONG unsigned8;
    };
    const Case kCases[] = {
        {"12.5", DBTYPE_R8, DBSTATUS_S_OK, 12.5, 0},
        {"-3", DBTYPE_R8, DBSTATUS_S_OK, -3, 0},
        {"' 1.25e2 '", DBTYPE_R8, DBSTATUS_S_OK, 125, 0},
        {"'+7'", DBTYPE_R8, DBSTATUS_S_OK, 7, 0},
        {"'12,5'", DBTYPE_R8, DBSTATUS_E_CANTCONVERTVALUE, 0, 0},
        {"''", DBTYPE_R8, DBSTATUS_E_CANTCONVERTVALUE, 0, 0},
        {"'1e999'", DBTYPE_R8, DBSTATUS_E_DATAOVERFLOW, 0, 0},
        {"x'01'", DBTYPE_R8, DBSTATUS_E_CANTCONVERTVALUE, 0, 0},
        {"NULL", DBTYPE_R8, DBSTATUS_S_ISNULL, 0, 0},
        {"9223372036854775807", DBTYPE_UI8, DBSTATUS_S_OK, 0, 9223372036854775807ull},
        {"'18446744073709551615'", DBTYPE_UI8, DBSTATUS_S_OK, 0, 18446744073709551615ull},
        {"42.9", DBTYPE_UI8, DBSTATUS_S_OK, 0, 42},
        {"-1", DBTYPE_UI8, DBSTATUS_E_DATAOVERFLOW, 0, 0},
        {"'abc'", DBTYPE_UI8, DBSTATUS_E_CANTCONVERTVALUE, 0, 0},
        {"NULL", DBTYPE_UI8, DBSTATUS_S_ISNULL, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        const BulkValue value = Read(c.expression, c.type);
        EXPECT_EQ(value.status, c.status);
        if (c.status != DBSTATUS_S_OK)
            continue;
        if (c.type == DBTYPE_R8)
            EXPECT_DOUBLE_EQ(value.number, c.number);
        else
            EXPECT_EQ(value.unsigned8, c.unsigned8);
    }
}

TEST(BulkValue, TextsInTheAnsiCodePageCutToTheirBuffer) {
    struct Case {
        const char* expression;
        DBLENGTH bytes;
        DBSTATUS status;
        const char* text;
    };
    const Case kCases[] = {
        {"'Zeta'", 100, DBSTATUS_S_OK, "Zeta"},
        {"'Zeta'", 5, DBSTATUS_S_OK, "Zeta"},
        {"'Zeta'", 4, DBSTATUS_S_TRUNCATED, "Zet"},
        {"'Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC'", 100, DBSTATUS_S_OK, "Gr\xFC\xDF\x65 \x80"},
        {"'\xC3\xBC\xC3\xBC\xC3\xBC'", 3, DBSTATUS_S_TRUNCATED, "\xFC\xFC"},
        {"1234567890123", 100, DBSTATUS_S_OK, "1234567890123"},
        {"-12.5", 100, DBSTATUS_S_OK, "-12.5"},
        {"0.1", 100, DBSTATUS_S_OK, "0.1"},
        {"x'0AFF'", 100, DBSTATUS_S_OK, "0AFF"},
        {"NULL", 100, DBSTATUS_S_ISNULL, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        const BulkValue value = Read(c.expression, DBTYPE_STR, c.bytes);
        EXPECT_EQ(value.status, c.status);
        EXPECT_EQ(value.text, c.text);
    }
}

TEST(BulkValue, TimestampsFromTheServersTimeTexts) {
    struct Case {
        const char* expression;
        DBSTATUS status;
        DBTIMESTAMP want;
    };
    const Case kCases[] = {
        {"'2026-12-14 21:35:27'", DBSTATUS_S_OK, {2026, 12, 14, 21, 35, 27, 0}},
        {"'2024-02-29 00:00:00.125'", DBSTATUS_S_OK, {2024, 2, 29, 0, 0, 0, 125000000}},
        {"'1999-01-02'", DBSTATUS_S_OK, {1999, 1, 2, 0, 0, 0, 0}},
        {"'2023-02-29 10:00:00'", DBSTATUS_E_CANTCONVERTVALUE, {}},
        {"'tomorrow'", DBSTATUS_E_CANTCONVERTVALUE, {}},
        {"45000.5", DBSTATUS_E_CANTCONVERTVALUE, {}},
        {"NULL", DBSTATUS_S_ISNULL, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expression);
        const BulkValue value = Read(c.expression, DBTYPE_DBTIMESTAMP);
        EXPECT_EQ(value.status, c.status);
        if (c.status != DBSTATUS_S_OK)
            continue;
        const DBTIMESTAMP& t = value.timestamp;
        EXPECT_EQ(t.year, c.want.year);
        EXPECT_EQ(t.month, c.want.month);
        EXPECT_EQ(t.day, c.want.day);
        EXPECT_EQ(t.hour, c.want.hour);
        EXPECT_EQ(t.minute, c.want.minute);
        EXPECT_EQ(t.second, c.want.second);
        EXPECT_EQ(t.fraction, c.want.fraction);
    }
}

} // namespace
