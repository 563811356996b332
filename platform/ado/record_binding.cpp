#include "platform/ado/record_binding.h"

#include "platform/ado/ado_error.h"
#include "platform/ado/recordset_object.h"
#include "platform/ado/value_conversion.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "platform/dbserver/statement_run.h"

#include <cstring>
#include <sqlite3.h>

namespace platform::ado {

namespace {

// The bytes a buffer of a fixed-size type needs; 0 for the text types.
size_t FixedSize(DataTypeEnum type) {
    switch (type) {
    case adInteger:
        return sizeof(LONG);
    case adSmallInt:
        return sizeof(SHORT);
    case adBigInt:
        return sizeof(LONGLONG);
    case adDouble:
        return sizeof(double);
    case adSingle:
        return sizeof(float);
    case adBoolean:
        return sizeof(VARIANT_BOOL);
    case adDate:
    case adDBTimeStamp:
        return sizeof(DATE);
    default:
        return 0;
    }
}

bool IsNarrowText(DataTypeEnum type) {
    return type == adChar || type == adVarChar;
}
bool IsWideText(DataTypeEnum type) {
    return type == adWChar || type == adVarWChar;
}

ULONG FillText(const ADO_BINDING_ENTRY& entry, sqlite3_stmt* stmt, int column) {
    if (IsNarrowText(entry.type)) {
        const unsigned char* utf8 = sqlite3_column_text(stmt, column);
        const std::string text = platform::com::Utf8ToAnsi(
            std::string_view(reinterpret_cast<const char*>(utf8),
                             static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
        const size_t room = entry.bufferSize - 1;
        const size_t n = text.size() < room ? text.size() : room;
        std::memcpy(entry.buffer, text.data(), n);
        static_cast<char*>(entry.buffer)[n] = '\0';
        return n < text.size() ? adFldTruncated : adFldOK;
    }
    const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
    const size_t length = static_cast<size_t>(sqlite3_column_bytes16(stmt, column)) / 2;
    const size_t room = entry.bufferSize / sizeof(char16_t) - 1;
    size_t n = length < room ? length : room;
    // A cut never separates the two halves of a surrogate pair.
    if (n < length && n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
        --n;
    std::memcpy(entry.buffer, wide, n * sizeof(char16_t));
    static_cast<char16_t*>(entry.buffer)[n] = u'\0';
    return n < length ? adFldTruncated : adFldOK;
}

ULONG FillFixed(const ADO_BINDING_ENTRY& entry, sqlite3_stmt* stmt, int column) {
    VARIANT value;
    ColumnToVariant(stmt, column, entry.type, 255, true, &value);
    CComVariant converted;
    const VARTYPE target = entry.type == adInteger    ? VT_I4
                           : entry.type == adSmallInt ? VT_I2
                           : entry.type == adBigInt   ? VT_I8
                           : entry.type == adDouble   ? VT_R8
                           : entry.type == adSingle   ? VT_R4
                           : entry.type == adBoolean  ? VT_BOOL
                                                      : VT_DATE;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, target);
    VariantClear(&value);
    if (FAILED(hr)) {
        std::memset(entry.buffer, 0, entry.bufferSize);
        return hr == DISP_E_OVERFLOW ? adFldDataOverflow : adFldCantConvertValue;
    }
    const void* source = &converted.llVal; // every fixed type sits at the start of the union
    std::memcpy(entry.buffer, source, FixedSize(entry.type));
    return adFldOK;
}

} // namespace

void RecordsetState::Bind(CADORecordBinding* row) {
    if (!row)
        throw AdoError(adErrInvalidArgument);
    std::vector<ADO_BINDING_ENTRY> entries = row->GetADOBindingEntries();
    for (const ADO_BINDING_ENTRY& entry : entries) {
        const bool text = IsNarrowText(entry.type) || IsWideText(entry.type);
        const size_t least = text ? (IsWideText(entry.type) ? 2 : 1) : FixedSize(entry.type);
        if (entry.ordinal < 1 || entry.ordinal > columns().size() || !entry.buffer || least == 0 ||
            entry.bufferSize < least)
            throw AdoError(adErrInvalidArgument);
    }
    m_binding = std::move(entries);
    FillBoundRow();
}

void RecordsetState::FillBoundRow() {
    if (m_binding.empty() || m_at_end)
        return;
    sqlite3_stmt* stmt = m_run->statement();
    for (const ADO_BINDING_ENTRY& entry : m_binding) {
        const int column = static_cast<int>(entry.ordinal - 1);
        ULONG status;
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
            std::memset(entry.buffer, 0, entry.bufferSize);
            status = adFldNull;
        } else if (IsNarrowText(entry.type) || IsWideText(entry.type)) {
            status = FillText(entry, stmt, column);
        } else {
            status = FillFixed(entry, stmt, column);
        }
        if (entry.status)
            *entry.status = status;
    }
}

} // namespace platform::ado
