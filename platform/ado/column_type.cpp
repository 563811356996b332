#include "platform/ado/column_type.h"

#include <cctype>
#include <cstdlib>
#include <sqlite3.h>
#include <string_view>

namespace platform::ado {

namespace {

constexpr LONG kLongSize = 2147483647;
constexpr LONG kExpressionTextSize = 4000;

struct TypeName {
    std::string_view name;
    ColumnType type;
};

// Declared types by name; sizes, precisions and scales as the server reports them. A size or
// precision and scale written after the name replace the defaults.
constexpr TypeName kTypeNames[] = {
    {"INT", {adInteger, 4, 10, 255}},
    {"INTEGER", {adInteger, 4, 10, 255}},
    {"SMALLINT", {adSmallInt, 2, 5, 255}},
    {"TINYINT", {adUnsignedTinyInt, 1, 3, 255}},
    {"BIGINT", {adBigInt, 8, 19, 255}},
    {"BIT", {adBoolean, 2, 255, 255}},
    {"BOOLEAN", {adBoolean, 2, 255, 255}},
    {"REAL", {adSingle, 4, 7, 255}},
    {"FLOAT", {adDouble, 8, 15, 255}},
    {"DOUBLE", {adDouble, 8, 15, 255}},
    {"DOUBLE PRECISION", {adDouble, 8, 15, 255}},
    {"DECIMAL", {adNumeric, 19, 18, 0}},
    {"NUMERIC", {adNumeric, 19, 18, 0}},
    // Oracle's NUMBER only with its precision: without one it holds any number, which a
    // fixed scale would round.
    {"NUMBER", {adNumeric, 19, 38, 0}},
    {"MONEY", {adCurrency, 8, 19, 255}},
    {"SMALLMONEY", {adCurrency, 8, 10, 255}},
    {"DATETIME", {adDBTimeStamp, 16, 23, 3}},
    {"SMALLDATETIME", {adDBTimeStamp, 16, 16, 0}},
    {"DATE", {adDBDate, 6, 10, 0}},
    {"CHAR", {adChar, 1, 255, 255}},
    {"VARCHAR", {adVarChar, 1, 255, 255}},
    {"VARCHAR2", {adVarChar, 1, 255, 255}},
    {"TEXT", {adLongVarChar, kLongSize, 255, 255}},
    {"NCHAR", {adWChar, 1, 255, 255}},
    {"NVARCHAR", {adVarWChar, 1, 255, 255}},
    {"NVARCHAR2", {adVarWChar, 1, 255, 255}},
    {"NTEXT", {adLongVarWChar, kLongSize, 255, 255}},
    {"UNIQUEIDENTIFIER", {adGUID, 16, 255, 255}},
    {"BINARY", {adBinary, 1, 255, 255}},
    {"VARBINARY", {adVarBinary, 1, 255, 255}},
    {"IMAGE", {adLongVarBinary, kLongSize, 255, 255}},
    {"BLOB", {adLongVarBinary, kLongSize, 255, 255}},
};

bool IsText(DataTypeEnum type) {
    return type == adChar || type == adVarChar || type == adWChar || type == adVarWChar;
}

ColumnType LongFormOf(DataTypeEnum type) {
    switch (type) {
    case adVarChar:
        return {adLongVarChar, kLongSize, 255, 255};
    case adVarWChar:
        return {adLongVarWChar, kLongSize, 255, 255};
    default:
        return {adLongVarBinary, kLongSize, 255, 255};
    }
}

} // namespace

ColumnType ColumnTypeOfDeclaration(const char* declared) {
    if (!declared)
        return ColumnType{adVarWChar, kExpressionTextSize, 255, 255};
    // The name in capitals, without the blanks before its parenthesis; a name longer than any
    // known one is none of them.
    char upper[24];
    size_t length = 0;
    const char* p = declared;
    for (; *p && *p != '('; ++p) {
        if (length == sizeof upper)
            return ColumnType{adVarWChar, kExpressionTextSize, 255, 255};
        upper[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    while (length > 0 && upper[length - 1] == ' ')
        --length;
    const std::string_view name(upper, length);
    for (const TypeName& candidate : kTypeNames) {
        if (name != candidate.name)
            continue;
        if (*p != '(' && name == "NUMBER")
            break;
        ColumnType type = candidate.type;
        if (*p != '(')
            return type;
        const char* argument = p + 1;
        while (*argument == ' ')
            ++argument;
        if (std::toupper(static_cast<unsigned char>(*argument)) == 'M') // (MAX)
            return LongFormOf(type.type);
        char* end = nullptr;
        const long first = std::strtol(argument, &end, 10);
        if (type.type == adNumeric) {
            type.precision = static_cast<BYTE>(first > 0 && first <= 38 ? first : 18);
            type.scale = 0;
            if (end && *end == ',') {
                const long scale = std::strtol(end + 1, nullptr, 10);
                type.scale = static_cast<BYTE>(scale >= 0 && scale <= type.precision ? scale : 0);
            }
        } else if (IsText(type.type) || type.type == adBinary || type.type == adVarBinary) {
            type.defined_size = first > 0 ? static_cast<LONG>(first) : 1;
        }
        return type;
    }
    return ColumnType{adVarWChar, kExpressionTextSize, 255, 255};
}

ColumnType ColumnTypeOfValue(int sqlite_type) {
    switch (sqlite_type) {
    case SQLITE_INTEGER:
        return ColumnType{adInteger, 4, 10, 255};
    case SQLITE_FLOAT:
        return ColumnType{adDouble, 8, 15, 255};
    case SQLITE_BLOB:
        return ColumnType{adLongVarBinary, kLongSize, 255, 255};
    default:
        return ColumnType{adVarWChar, kExpressionTextSize, 255, 255};
    }
}

} // namespace platform::ado
