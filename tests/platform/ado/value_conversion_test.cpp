#include "platform/ado/value_conversion.h"

#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using platform::ado::ColumnReaderOf;
using platform::ado::ColumnToVariant;
using platform::ado::ColumnType;

// Values of every kind SQLite holds, each with the edges the conversions decide on.
const char* const kValues[] = {
    "NULL",
    "0",
    "-7",
    "2147483647",
    "-2147483648",
    "2147483648",
    "-9223372036854775808",
    "1.5",
    "-0.000001",
    "0.000015",
    "123456.123456",
    "92233720368547.75807",
    "1e30",
    "-1e30",
    "9e999",
    "-9e999",
    "''",
    "'name of row 12345'",
    "'Notiz'",
    "'12.5'",
    "'2008-05-17 13:45:10'",
    "'2008-05-17'",
    "'Grüße aus Köln'",
    "'😀 and more than eight bytes'",
    "x''",
    "x'00ff10'",
};

// The column types whose readers are chosen per column.
const ColumnType kTypes[] = {
    {adInteger, 4, 10, 255},        {adSmallInt, 2, 5, 255},   {adBigInt, 8, 19, 255},
    {adBoolean, 2, 255, 255},       {adDouble, 8, 15, 255},    {adSingle, 4, 7, 255},
    {adNumeric, 19, 18, 0},         {adNumeric, 19, 18, 5},    {adNumeric, 19, 18, 255},
    {adCurrency, 8, 19, 255},       {adVarChar, 80, 255, 255}, {adVarWChar, 40, 255, 255},
    {adLongVarChar, 0, 255, 255},   {adChar, 2, 255, 255},     {adGUID, 16, 255, 255},
    {adDBTimeStamp, 16, 23, 3},     {adDBDate, 6, 10, 0},      {adVarBinary, 4, 255, 255},
    {adLongVarBinary, 0, 255, 255},
};

// The bytes a VARIANT holds by value, or the text or bytes it owns.
std::string Contents(const VARIANT& value) {
    if (value.vt == VT_BSTR)
        return std::string(reinterpret_cast<const char*>(value.bstrVal),
                           SysStringByteLen(value.bstrVal));
    if (value.vt == (VT_ARRAY | VT_UI1)) {
        void* data = nullptr;
        SafeArrayAccessData(value.parray, &data);
        std::string bytes(static_cast<const char*>(data), value.parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(value.parray);
        return bytes;
    }
    if (value.vt == VT_DECIMAL) // the whole VARIANT is the DECIMAL, its type field aside
        return std::string(reinterpret_cast<const char*>(&value.decVal) + sizeof(USHORT),
                           sizeof(DECIMAL) - sizeof(USHORT));
    const size_t size = value.vt == VT_I2 || value.vt == VT_BOOL ? 2
                        : value.vt == VT_I4 || value.vt == VT_R4 ? 4
                        : value.vt == VT_UI1                     ? 1
                        : value.vt == VT_NULL                    ? 0
                                                                 : 8;
    return std::string(reinterpret_cast<const char*>(&value.llVal), size);
}

class ValueConversionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK); }
    void TearDown() override { sqlite3_close(m_db); }

    // A statement standing on the row of "SELECT <value>".
    sqlite3_stmt* Select(const std::string& value) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, ("SELECT " + value).c_str(), -1, &stmt, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(m_db);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        return stmt;
    }

    sqlite3* m_db = nullptr;
};

TEST_F(ValueConversionTest, ColumnReadersGiveWhatTheGeneralConversionGives) {
    for (const char* text : kValues) {
        sqlite3_stmt* stmt = Select(text);
        for (const ColumnType& type : kTypes) {
            for (const bool declared : {true, false}) {
                SCOPED_TRACE(std::string(text) + " as type " + std::to_string(type.type) +
                             " scale " + std::to_string(type.scale) +
                             (declared ? " declared" : " undeclared"));
                CComVariant general;
                ColumnToVariant(stmt, 0, type.type, type.scale, declared, &general);
                CComVariant read;
                ColumnReaderOf(type.type, declared)(stmt, 0, type, &read);
                EXPECT_EQ(read.vt, general.vt);
                if (read.vt == general.vt) {
                    EXPECT_EQ(Contents(read), Contents(general));
                }
            }
        }
        sqlite3_finalize(stmt);
    }
}

TEST_F(ValueConversionTest, DecimalColumnsKeepTheirScale) {
    struct Case {
        const char* value;
        BYTE scale;
        const char* want;
    };
    const Case kCases[] = {
        {"1.5", 5, "1.5"},
        {"0.000015", 5, "0.00002"},
        {"-0.000001", 5, "0"},
        {"-2.25", 255, "-2"},
        {"123456.123456", 5, "123456.12346"},
        {"1e20", 5, "100000000000000000000"},
        {"42", 5, "42"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        sqlite3_stmt* stmt = Select(c.value);
        const ColumnType type{adNumeric, 19, 18, c.scale};
        CComVariant value;
        ColumnReaderOf(adNumeric, true)(stmt, 0, type, &value);
        sqlite3_finalize(stmt);
        ASSERT_EQ(value.vt, VT_DECIMAL);
        ASSERT_EQ(value.ChangeType(VT_BSTR), S_OK);
        EXPECT_EQ(CComBSTR(value.bstrVal).ToAnsi(), c.want);
    }
}

} // namespace
