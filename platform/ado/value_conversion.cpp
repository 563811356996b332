#include "platform/ado/value_conversion.h"

#include "platform/ado/unicode_text.h"
#include "platform/com/com_variant.h"
#include "platform/com/decimal.h"
#include "platform/com/ole_date.h"
#include "platform/com/safearray.h"
#include "platform/dbserver/personality.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace platform::ado {

namespace {

using platform::dbserver::Condition;
using platform::dbserver::Personality;
using platform::dbserver::SqlValue;

// A value as SQLite holds it, viewed without copying.
struct Cell {
    int kind = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    const char* bytes = nullptr; // text (UTF-8) or blob
    size_t length = 0;
};

const char* TypeName(DataTypeEnum type) {
    switch (type) {
    case adSmallInt:
        return "smallint";
    case adInteger:
        return "int";
    case adBigInt:
        return "bigint";
    case adUnsignedTinyInt:
        return "tinyint";
    case adBoolean:
        return "bit";
    case adSingle:
        return "real";
    case adDouble:
        return "float";
    case adCurrency:
        return "money";
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return "numeric";
    case adDate:
    case adDBDate:
    case adDBTimeStamp:
        return "datetime";
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return "varbinary";
    default:
        return "nvarchar";
    }
}

bool IsTextType(DataTypeEnum type) {
    switch (type) {
    case adBSTR:
    case adChar:
    case adVarChar:
    case adLongVarChar:
    case adWChar:
    case adVarWChar:
    case adLongVarWChar:
    case adGUID:
        return true;
    default:
        return false;
    }
}

bool IsDateType(DataTypeEnum type) {
    return type == adDate || type == adDBDate || type == adDBTimeStamp;
}

bool IsNumericType(DataTypeEnum type) {
    return type == adNumeric || type == adDecimal || type == adVarNumeric;
}

bool IsBinaryType(DataTypeEnum type) {
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

VARTYPE VariantTypeOf(DataTypeEnum type) {
    switch (type) {
    case adSmallInt:
        return VT_I2;
    case adInteger:
        return VT_I4;
    case adBigInt:
        return VT_I8;
    case adUnsignedTinyInt:
        return VT_UI1;
    case adBoolean:
        return VT_BOOL;
    case adSingle:
        return VT_R4;
    case adDouble:
        return VT_R8;
    case adCurrency:
        return VT_CY;
    default:
        return VT_EMPTY;
    }
}

std::string DateText(DATE value, bool date_only) {
    platform::com::DateParts parts;
    platform::com::PartsFromDate(value, &parts);
    char text[32];
    if (date_only)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.year, parts.month,
                      parts.day, parts.hour, parts.minute, parts.second);
    return text;
}

// Exactly digits decimal digits at p, moving p behind them.
bool ReadDigits(const char*& p, const char* end, int digits, int* out) {
    int value = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    *out = value;
    return true;
}

bool Expect(const char*& p, const char* end, char c) {
    if (p >= end || *p != c)
        return false;
    ++p;
    return true;
}

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS[.fff]]" (or "T" in place of the blank).
bool ParseDateText(const char* text, size_t length, DATE* out) {
    const char* p = text;
    const char* end = text + length;
    platform::com::DateParts parts;
    parts.hour = parts.minute = parts.second = 0;
    if (!ReadDigits(p, end, 4, &parts.year) || !Expect(p, end, '-') ||
        !ReadDigits(p, end, 2, &parts.month) || !Expect(p, end, '-') ||
        !ReadDigits(p, end, 2, &parts.day))
        return false;
    if (p < end && (*p == ' ' || *p == 'T')) {
        ++p;
        if (!ReadDigits(p, end, 2, &parts.hour) || !Expect(p, end, ':') ||
            !ReadDigits(p, end, 2, &parts.minute))
            return false;
        if (p < end && *p == ':') {
            ++p;
            if (!ReadDigits(p, end, 2, &parts.second))
                return false;
            if (p < end && *p == '.') {
                ++p;
                while (p < end && *p >= '0' && *p <= '9')
                    ++p;
            }
        }
    }
    return p == end && platform::com::DateFromParts(parts, out);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The double as a DECIMAL rounded to scale decimals; false when it does not fit.
inline bool DecimalOfDouble(double value, BYTE scale, DECIMAL* out) {
    if (scale >= std::size(kPowersOfTen))
        return false;
    const double scaled = std::fabs(value) * kPowersOfTen[scale];
    // From 2^53 the scaled float has lost digits of its own (9999999999999.99 at scale 4 would
    // read .9904): the float's 15 significant digits, which the column keeps, are its value.
    if (!(scaled < 9007199254740992.0)) // also infinities and NaN
        return std::isfinite(value) && SUCCEEDED(platform::com::DecimalFromDouble(value, 15, out));
    // Below 2^53, so the signed conversion serves and costs less than the unsigned one.
    const ULONGLONG digits = static_cast<ULONGLONG>(static_cast<LONGLONG>(scaled + 0.5));
    out->wReserved = 0;
    out->scale = scale;
    out->sign = value < 0 && digits != 0 ? DECIMAL_NEG : 0;
    out->Hi32 = 0;
    out->Lo64 = digits;
    return true;
}

BSTR BstrOf(const Cell& cell) {
    if (cell.kind == SQLITE_TEXT)
        return Utf8ToBstr(std::string_view(cell.bytes, cell.length));
    if (cell.kind == SQLITE_INTEGER)
        return Utf8ToBstr(std::to_string(cell.integer));
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", cell.real);
    return Utf8ToBstr(text);
}

// The value in its own kind.
void NaturalVariant(const Cell& cell, VARIANT* out) {
    VariantInit(out);
    switch (cell.kind) {
    case SQLITE_INTEGER:
        if (cell.integer >= INT32_MIN && cell.integer <= INT32_MAX) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(cell.integer);
        } else {
            out->vt = VT_I8;
            out->llVal = cell.integer;
        }
        break;
    case SQLITE_FLOAT:
        out->vt = VT_R8;
        out->dblVal = cell.real;
        break;
    case SQLITE_TEXT:
        out->bstrVal = BstrOf(cell);
        out->vt = VT_BSTR;
        break;
    case SQLITE_BLOB: {
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(cell.length));
        void* data = nullptr;
        if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
            if (cell.length)
                std::memcpy(data, cell.bytes, cell.length);
            SafeArrayUnaccessData(array);
        }
        out->vt = VT_ARRAY | VT_UI1;
        out->parray = array;
        break;
    }
    default:
        out->vt = VT_NULL;
        break;
    }
}

void CellToVariant(const Cell& cell, DataTypeEnum type, BYTE scale, VARIANT* out) {
    if (cell.kind == SQLITE_NULL) {
        VariantInit(out);
        out->vt = VT_NULL;
        return;
    }
    // The common cases directly, the rest through the VARIANT conversions.
    if (type == adInteger && cell.kind == SQLITE_INTEGER && cell.integer >= INT32_MIN &&
        cell.integer <= INT32_MAX) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cell.integer);
        return;
    }
    if (type == adDouble && cell.kind != SQLITE_TEXT && cell.kind != SQLITE_BLOB) {
        out->vt = VT_R8;
        out->dblVal = cell.kind == SQLITE_INTEGER ? static_cast<double>(cell.integer) : cell.real;
        return;
    }
    if (IsTextType(type) || (IsBinaryType(type) && cell.kind != SQLITE_BLOB)) {
        if (cell.kind == SQLITE_BLOB) {
            NaturalVariant(cell, out);
            return;
        }
        out->bstrVal = BstrOf(cell);
        out->vt = VT_BSTR;
        return;
    }
    if (IsNumericType(type) && cell.kind != SQLITE_TEXT && cell.kind != SQLITE_BLOB) {
        DECIMAL value;
        const bool done = cell.kind == SQLITE_INTEGER
                              ? (value = platform::com::DecimalFromInt64(cell.integer), true)
                              : DecimalOfDouble(cell.real, scale == 255 ? 0 : scale, &value);
        if (done) {
            out->decVal = value;
            out->vt = VT_DECIMAL;
            return;
        }
    }
    if (IsDateType(type) && cell.kind == SQLITE_TEXT) {
        DATE date;
        if (ParseDateText(cell.bytes, cell.length, &date)) {
            VariantInit(out);
            out->vt = VT_DATE;
            out->date = date;
            return;
        }
    }
    NaturalVariant(cell, out);
    const VARTYPE target =
        IsNumericType(type) ? static_cast<VARTYPE>(VT_DECIMAL) : VariantTypeOf(type);
    if (target != VT_EMPTY && out->vt != target)
        VariantChangeType(out, out, 0, target); // a failure keeps the value in its own kind
}

Cell CellOf(const SqlValue& value) {
    Cell cell;
    switch (value.kind) {
    case SqlValue::Kind::Null:
        break;
    case SqlValue::Kind::Integer:
        cell.kind = SQLITE_INTEGER;
        cell.integer = value.integer;
        break;
    case SqlValue::Kind::Real:
        cell.kind = SQLITE_FLOAT;
        cell.real = value.real;
        break;
    case SqlValue::Kind::Text:
    case SqlValue::Kind::Blob:
        cell.kind = value.kind == SqlValue::Kind::Text ? SQLITE_TEXT : SQLITE_BLOB;
        cell.bytes = value.bytes.data();
        cell.length = value.bytes.size();
        break;
    }
    return cell;
}

[[noreturn]] void Refuse(const Personality& personality, Condition condition,
                         const ParameterShape& shape) {
    throw personality.Raise(condition, ParameterName(shape), TypeName(shape.type));
}

// The value converted to type, refused as the server would.
CComVariant Converted(const VARIANT& value, VARTYPE type, const ParameterShape& shape,
                      const Personality& personality) {
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (hr == DISP_E_OVERFLOW)
        Refuse(personality, Condition::ParameterOverflow, shape);
    if (FAILED(hr))
        Refuse(personality, Condition::ParameterConversion, shape);
    return converted;
}

SqlValue IntegerParameter(const VARIANT& value, const ParameterShape& shape,
                          const Personality& personality) {
    const LONGLONG number =
        value.vt == VT_I4 ? value.lVal : Converted(value, VT_I8, shape, personality).llVal;
    LONGLONG low = INT64_MIN, high = INT64_MAX;
    switch (shape.type) {
    case adSmallInt:
        low = INT16_MIN;
        high = INT16_MAX;
        break;
    case adInteger:
        low = INT32_MIN;
        high = INT32_MAX;
        break;
    case adUnsignedTinyInt:
        low = 0;
        high = 255;
        break;
    case adBoolean:
        return SqlValue::Int(number != 0 ? 1 : 0);
    default:
        break;
    }
    if (number < low || number > high)
        Refuse(personality, Condition::ParameterOverflow, shape);
    return SqlValue::Int(number);
}

SqlValue RealParameter(const VARIANT& value, const ParameterShape& shape,
                       const Personality& personality) {
    double number =
        value.vt == VT_R8 ? value.dblVal : Converted(value, VT_R8, shape, personality).dblVal;
    if (!std::isfinite(number) || (shape.type == adSingle && std::fabs(number) > FLT_MAX))
        Refuse(personality, Condition::ParameterOverflow, shape);
    int scale = shape.type == adCurrency ? 4 : -1;
    if (IsNumericType(shape.type) && shape.precision > 0) {
        scale = shape.scale <= shape.precision ? shape.scale : 0;
        const int digits = shape.precision - scale;
        if (digits < static_cast<int>(std::size(kPowersOfTen)) &&
            std::fabs(number) >= kPowersOfTen[digits])
            Refuse(personality, Condition::ParameterOverflow, shape);
    }
    if (scale >= 0 && scale < static_cast<int>(std::size(kPowersOfTen))) {
        const double factor = kPowersOfTen[scale];
        number = std::round(number * factor) / factor;
    }
    return SqlValue::Double(number);
}

SqlValue TextParameter(const VARIANT& value, const ParameterShape& shape,
                       const Personality& personality) {
    CComVariant converted;
    if (value.vt != VT_BSTR)
        converted = Converted(value, VT_BSTR, shape, personality);
    const BSTR text = value.vt == VT_BSTR ? value.bstrVal : converted.bstrVal;
    if (shape.size > 0 && SysStringLen(text) > static_cast<UINT>(shape.size))
        Refuse(personality, Condition::StringTruncated, shape);
    return SqlValue::Text(BstrToUtf8(text));
}

SqlValue BinaryParameter(const VARIANT& value, const ParameterShape& shape,
                         const Personality& personality) {
    if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray)
        Refuse(personality, Condition::ParameterConversion, shape);
    LONG low = 0, high = -1;
    SafeArrayGetLBound(value.parray, 1, &low);
    SafeArrayGetUBound(value.parray, 1, &high);
    const size_t length = high >= low ? static_cast<size_t>(high - low + 1) : 0;
    if (shape.size > 0 && length > static_cast<size_t>(shape.size))
        Refuse(personality, Condition::StringTruncated, shape);
    void* data = nullptr;
    std::string bytes;
    if (SUCCEEDED(SafeArrayAccessData(value.parray, &data))) {
        bytes.assign(static_cast<const char*>(data), length);
        SafeArrayUnaccessData(value.parray);
    }
    return SqlValue::Blob(std::move(bytes));
}

} // namespace

std::string ParameterName(const ParameterShape& shape) {
    return shape.name.empty() ? "@P" + std::to_string(shape.position + 1) : shape.name;
}

SqlValue ParameterToServer(const VARIANT& given, const ParameterShape& shape,
                           const Personality& personality) {
    const VARIANT& value =
        given.vt == (VT_BYREF | VT_VARIANT) && given.pvarVal ? *given.pvarVal : given;
    if (value.vt == VT_NULL || (value.vt == (VT_BYREF | VT_NULL)))
        return SqlValue();
    switch (shape.type) {
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adBoolean:
        return IntegerParameter(value, shape, personality);
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return RealParameter(value, shape, personality);
    case adDate:
    case adDBDate:
    case adDBTimeStamp:
        return SqlValue::Text(
            DateText(Converted(value, VT_DATE, shape, personality).date, shape.type == adDBDate));
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return BinaryParameter(value, shape, personality);
    default:
        break;
    }
    if (IsTextType(shape.type))
        return TextParameter(value, shape, personality);
    // A parameter without a type of its own takes the value's kind.
    switch (value.vt & VT_TYPEMASK) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_BOOL:
        return SqlValue::Int(Converted(value, VT_I8, shape, personality).llVal);
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL: {
        // Sent as a float, which holds no infinity and no NaN.
        ParameterShape real = shape;
        real.type = adDouble;
        return RealParameter(value, real, personality);
    }
    case VT_DATE:
        return SqlValue::Text(DateText(Converted(value, VT_DATE, shape, personality).date, false));
    case VT_BSTR:
        return SqlValue::Text(BstrToUtf8(Converted(value, VT_BSTR, shape, personality).bstrVal));
    default:
        Refuse(personality, Condition::ParameterConversion, shape);
    }
}

void ServerToVariant(const SqlValue& value, DataTypeEnum type, BYTE scale, VARIANT* out) {
    CellToVariant(CellOf(value), type, scale, out);
}

namespace {

// ColumnToVariant for a value of the server.
void ValueToVariant(sqlite3_value* value, DataTypeEnum type, BYTE scale, bool declared,
                    VARIANT* out) {
    Cell cell;
    cell.kind = sqlite3_value_type(value);
    switch (cell.kind) {
    case SQLITE_INTEGER:
        cell.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        cell.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        cell.bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        cell.length = static_cast<size_t>(sqlite3_value_bytes(value));
        break;
    case SQLITE_BLOB:
        cell.bytes = static_cast<const char*>(sqlite3_value_blob(value));
        cell.length = static_cast<size_t>(sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
    if (declared)
        CellToVariant(cell, type, scale, out);
    else
        NaturalVariant(cell, out);
}

// The readers of the common types convert their usual values here and leave every other value
// to the general conversion.

void ConvertDeclared(sqlite3_value* value, const ColumnType& type, VARIANT* out) {
    ValueToVariant(value, type.type, type.scale, true, out);
}

void ReadDeclared(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    ConvertDeclared(sqlite3_column_value(stmt, column), type, out);
}

void ReadUndeclared(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    ValueToVariant(sqlite3_column_value(stmt, column), type.type, type.scale, false, out);
}

void ReadInteger(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_value_int64(value);
        if (number >= INT32_MIN && number <= INT32_MAX) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(number);
            return;
        }
    }
    ConvertDeclared(value, type, out);
}

void ReadDouble(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) {
        out->vt = VT_R8;
        out->dblVal = sqlite3_value_double(value);
        return;
    }
    ConvertDeclared(value, type, out);
}

void ReadNumeric(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    if (sqlite3_value_type(value) == SQLITE_FLOAT &&
        DecimalOfDouble(sqlite3_value_double(value), type.scale == 255 ? 0 : type.scale,
                        &out->decVal)) {
        out->vt = VT_DECIMAL;
        return;
    }
    ConvertDeclared(value, type, out);
}

void ReadText(sqlite3_stmt* stmt, int column, const ColumnType& type, VARIANT* out) {
    sqlite3_value* value = sqlite3_column_value(stmt, column);
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        out->bstrVal =
            Utf8ToBstr(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))));
        out->vt = VT_BSTR;
        return;
    }
    ConvertDeclared(value, type, out);
}

} // namespace

void ColumnToVariant(sqlite3_stmt* stmt, int column, DataTypeEnum type, BYTE scale, bool declared,
                     VARIANT* out) {
    // One column call, then the cheaper value calls on the column's value.
    ValueToVariant(sqlite3_column_value(stmt, column), type, scale, declared, out);
}

ColumnReader ColumnReaderOf(DataTypeEnum type, bool declared) {
    if (!declared)
        return ReadUndeclared;
    if (type == adInteger)
        return ReadInteger;
    if (type == adDouble)
        return ReadDouble;
    if (IsNumericType(type))
        return ReadNumeric;
    if (IsTextType(type))
        return ReadText;
    return ReadDeclared;
}

} // namespace platform::ado
