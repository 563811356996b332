#include "platform/ado/bulk_value.h"

#include "platform/com/code_page.h"
#include "platform/dbserver/server_datetime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <string_view>

namespace platform::ado {

namespace {

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole text as a number: blanks around and a leading "+" allowed.
DBSTATUS ParseNumber(std::string_view text, double& value) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return DBSTATUS_E_CANTCONVERTVALUE;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return DBSTATUS_E_CANTCONVERTVALUE;
    if (error == std::errc::result_out_of_range)
        return DBSTATUS_E_DATAOVERFLOW;
    return error == std::errc() ? DBSTATUS_S_OK : DBSTATUS_E_CANTCONVERTVALUE;
}

DBSTATUS ReadNumber(sqlite3_stmt* stmt, int column, double& value) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        value = static_cast<double>(sqlite3_column_int64(stmt, column));
        return DBSTATUS_S_OK;
    case SQLITE_FLOAT:
        value = sqlite3_column_double(stmt, column);
        return DBSTATUS_S_OK;
    case SQLITE_TEXT:
        return ParseNumber(ColumnText(stmt, column), value);
    default:
        return DBSTATUS_E_CANTCONVERTVALUE;
    }
}

DBSTATUS ReadUnsigned8(sqlite3_stmt* stmt, int column, ULONGLONG& value) {
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER) {
        const sqlite3_int64 whole = sqlite3_column_int64(stmt, column);
        if (whole < 0)
            return DBSTATUS_E_DATAOVERFLOW;
        value = static_cast<ULONGLONG>(whole);
        return DBSTATUS_S_OK;
    }
    if (sqlite3_column_type(stmt, column) == SQLITE_TEXT) {
        // Whole numbers beyond a double's exact range keep every digit.
        const std::string_view text = Trimmed(ColumnText(stmt, column));
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            return DBSTATUS_S_OK;
    }
    double number = 0;
    const DBSTATUS status = ReadNumber(stmt, column, number);
    if (status != DBSTATUS_S_OK)
        return status;
    if (std::isnan(number))
        return DBSTATUS_E_CANTCONVERTVALUE;
    number = std::trunc(number);
    if (number < 0 || number >= 18446744073709551616.0)
        return DBSTATUS_E_DATAOVERFLOW;
    value = static_cast<ULONGLONG>(number);
    return DBSTATUS_S_OK;
}

// The server keeps times as "YYYY-MM-DD HH:MM:SS[.mmm]" texts; other forms it reads as times
// are taken too.
DBSTATUS ReadTimestamp(sqlite3_stmt* stmt, int column, DBTIMESTAMP& value) {
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
        return DBSTATUS_E_CANTCONVERTVALUE;
    const std::optional<platform::dbserver::ServerTime> time =
        platform::dbserver::ParseServerTime(ColumnText(stmt, column));
    if (!time)
        return DBSTATUS_E_CANTCONVERTVALUE;
    const std::string text = platform::dbserver::FormatServerTime(*time);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute,
                    &second, &millisecond) < 6)
        return DBSTATUS_E_CANTCONVERTVALUE;
    value = DBTIMESTAMP{static_cast<SHORT>(year),
                        static_cast<USHORT>(month),
                        static_cast<USHORT>(day),
                        static_cast<USHORT>(hour),
                        static_cast<USHORT>(minute),
                        static_cast<USHORT>(second),
                        static_cast<ULONG>(millisecond) * 1000000u};
    return DBSTATUS_S_OK;
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

void ReadText(sqlite3_stmt* stmt, int column, std::string& text) {
    char digits[32];
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
        const auto end = std::to_chars(digits, digits + sizeof digits,
                                       static_cast<long long>(sqlite3_column_int64(stmt, column)));
        text.assign(digits, end.ptr);
        return;
    }
    case SQLITE_FLOAT: {
        const auto end =
            std::to_chars(digits, digits + sizeof digits, sqlite3_column_double(stmt, column));
        text.assign(digits, end.ptr);
        return;
    }
    case SQLITE_BLOB: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        text.clear();
        for (int i = 0; i < size; ++i) {
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 0x0F];
        }
        return;
    }
    default: {
        const std::string_view utf8 = ColumnText(stmt, column);
        // Most texts are plain ASCII, the same in both code pages.
        if (IsAscii(utf8))
            text.assign(utf8);
        else
            text = platform::com::Utf8ToAnsi(utf8);
        return;
    }
    }
}

} // namespace

void ReadBulkValue(sqlite3_stmt* stmt, int column, DBTYPE type, DBLENGTH text_bytes,
                   BulkValue& out) {
    out.text.clear();
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
        out.status = DBSTATUS_S_ISNULL;
        return;
    }
    switch (type) {
    case DBTYPE_R8:
        out.status = ReadNumber(stmt, column, out.number);
        return;
    case DBTYPE_UI8:
        out.status = ReadUnsigned8(stmt, column, out.unsigned8);
        return;
    case DBTYPE_DBTIMESTAMP:
        out.status = ReadTimestamp(stmt, column, out.timestamp);
        return;
    default:
        ReadText(stmt, column, out.text);
        out.status = DBSTATUS_S_OK;
        if (text_bytes > 0 && out.text.size() > text_bytes - 1) {
            out.text.resize(text_bytes - 1);
            out.status = DBSTATUS_S_TRUNCATED;
        }
        return;
    }
}

} // namespace platform::ado
