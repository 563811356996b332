#include "platform/dbserver/column_type_limits.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_items.h"

namespace platform::dbserver {

namespace {

// The longest row SQL Server 2005 stores in a page, and what each row holds besides its columns:
// the row's header, the count of its columns and their NULL bits.
constexpr long long kMSSqlRowBytes = 8060;
constexpr long long kMSSqlRowHeader = 4 + 2;

long long SizeOr(const ColumnType& c, size_t i, long long none) {
    return c.sizes.size() > i ? c.sizes[i] : none;
}

// The bytes a column of the type takes in every row; 0 for a type of variable length.
long long FixedBytes(const ColumnType& c) {
    const std::string_view t = c.type;
    if (IsOneOf(t, {"char", "binary"}))
        return SizeOr(c, 0, 1);
    if (IsOneOf(t, {"nchar"}))
        return 2 * SizeOr(c, 0, 1);
    if (IsOneOf(t, {"tinyint"}))
        return 1;
    if (IsOneOf(t, {"smallint"}))
        return 2;
    if (IsOneOf(t, {"int", "integer", "real", "smallmoney", "smalldatetime"}))
        return 4;
    if (IsOneOf(t, {"bigint", "money", "datetime", "timestamp", "rowversion"}))
        return 8;
    if (IsOneOf(t, {"uniqueidentifier"}))
        return 16;
    if (IsOneOf(t, {"float"}))
        return SizeOr(c, 0, 53) <= 24 ? 4 : 8;
    if (IsOneOf(t, {"decimal", "numeric"})) {
        const long long precision = SizeOr(c, 0, 18);
        return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
    }
    return 0;
}

[[noreturn]] void Refuse(const std::string& message, int native) {
    throw ServerError(ErrorKind::Syntax, message, native);
}

void CheckMSSqlColumn(const ColumnType& c, size_t ordinal) {
    if (!c.plain)
        return;
    const bool wide = IsOneOf(c.type, {"nchar", "nvarchar"});
    if (wide || IsOneOf(c.type, {"char", "varchar", "binary", "varbinary"})) {
        const long long longest = wide ? 4000 : 8000;
        if (SizeOr(c, 0, 1) > longest)
            Refuse("The size (" + std::to_string(c.sizes[0]) + ") given to the column '" +
                       c.column + "' exceeds the maximum allowed for any data type (" +
                       std::to_string(longest) + ").",
                   131);
    }
    if (IsOneOf(c.type, {"decimal", "numeric"})) {
        const long long precision = SizeOr(c, 0, 18);
        const long long scale = SizeOr(c, 1, 0);
        if (precision > 38)
            Refuse("Column or parameter #" + std::to_string(ordinal) +
                       ": Specified column precision " + std::to_string(precision) +
                       " is greater than the maximum precision of 38.",
                   2750);
        if (scale > precision)
            Refuse("The scale (" + std::to_string(scale) + ") for column '" + c.column +
                       "' must be within the range 0 to " + std::to_string(precision) + ".",
                   183);
    }
}

} // namespace

void CheckMSSqlColumnTypes(const std::string& table, const std::vector<ColumnType>& columns) {
    long long fixed = 0;
    long long bits = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        CheckMSSqlColumn(columns[i], i + 1);
        if (IsOneOf(columns[i].type, {"bit"}))
            ++bits;
        else
            fixed += FixedBytes(columns[i]);
    }
    const long long columns_count = static_cast<long long>(columns.size());
    const long long overhead = kMSSqlRowHeader + (columns_count + 7) / 8;
    const long long row = fixed + (bits + 7) / 8 + overhead;
    if (row > kMSSqlRowBytes)
        Refuse("Creating or altering table '" + table +
                   "' failed because the minimum row size would be " + std::to_string(row) +
                   ", including " + std::to_string(overhead) +
                   " bytes of internal overhead. This exceeds the maximum allowable table row "
                   "size of 8060 bytes.",
               1701);
}

void CheckOracleColumnType(const ColumnType& c) {
    if (!c.plain)
        return;
    long long longest = 0;
    if (IsOneOf(c.type, {"VARCHAR2", "VARCHAR"}))
        longest = 4000;
    else if (IsOneOf(c.type, {"CHAR", "NVARCHAR2", "RAW"}))
        longest = 2000;
    else if (IsOneOf(c.type, {"NCHAR"}))
        longest = 1000;
    if (longest != 0 && !c.sizes.empty()) {
        if (c.sizes[0] == 0)
            Refuse("ORA-01723: zero-length columns are not allowed", 1723);
        if (c.sizes[0] > longest)
            Refuse("ORA-00910: specified length too long for its datatype", 910);
    }
    if (IsOneOf(c.type, {"NUMBER", "NUMERIC", "DECIMAL"}) && !c.sizes.empty()) {
        if (c.sizes[0] < 1 || c.sizes[0] > 38)
            Refuse("ORA-01727: numeric precision specifier is out of range (1 to 38)", 1727);
        if (SizeOr(c, 1, 0) > 127 || SizeOr(c, 1, 0) < -84)
            Refuse("ORA-01728: numeric scale specifier is out of range (-84 to 127)", 1728);
    }
}

} // namespace platform::dbserver
