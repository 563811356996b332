#pragma once
// The OLE DB codes and structures of a bulk command (bulk_command.h): type codes of column
// information and bindings, the status of a bound value, the timestamp structure and the column
// information. Plain declarations; any thread.

#include "platform/ado/ado_types.h"
#include "platform/com/win_types.h"

#include <string>

using DBTYPE = WORD;
using DBORDINAL = ULONG;
using DBLENGTH = ULONG;
using DBROWCOUNT = LONG;
using DBSTATUS = DWORD;

// The type codes as OLE DB reports columns and binds values.
enum DBTYPEENUM : DBTYPE {
    DBTYPE_EMPTY = 0,
    DBTYPE_NULL = 1,
    DBTYPE_I2 = 2,
    DBTYPE_I4 = 3,
    DBTYPE_R4 = 4,
    DBTYPE_R8 = 5,
    DBTYPE_CY = 6,
    DBTYPE_DATE = 7,
    DBTYPE_BSTR = 8,
    DBTYPE_IDISPATCH = 9,
    DBTYPE_ERROR = 10,
    DBTYPE_BOOL = 11,
    DBTYPE_VARIANT = 12,
    DBTYPE_IUNKNOWN = 13,
    DBTYPE_DECIMAL = 14,
    DBTYPE_UI1 = 17,
    DBTYPE_I8 = 20,
    DBTYPE_UI8 = 21,
    DBTYPE_GUID = 72,
    DBTYPE_BYTES = 128,
    DBTYPE_STR = 129,
    DBTYPE_WSTR = 130,
    DBTYPE_NUMERIC = 131,
    DBTYPE_DBDATE = 133,
    DBTYPE_DBTIME = 134,
    DBTYPE_DBTIMESTAMP = 135,
    DBTYPE_VARNUMERIC = 139,
};

// The status of one bound value of the current row.
enum DBSTATUSENUM : DBSTATUS {
    DBSTATUS_S_OK = 0,
    DBSTATUS_E_CANTCONVERTVALUE = 2,
    DBSTATUS_S_ISNULL = 3,
    DBSTATUS_S_TRUNCATED = 4,
    DBSTATUS_E_DATAOVERFLOW = 6,
};

// What a provider answers for a binding it cannot make.
constexpr HRESULT DB_E_BADBINDINFO = MakeHResult(0x80040E08u);

// fraction: billionths of a second.
struct DBTIMESTAMP {
    SHORT year;
    USHORT month;
    USHORT day;
    USHORT hour;
    USHORT minute;
    USHORT second;
    ULONG fraction;
};

// One column of a rowset: name (ANSI code page), ordinal from 1, size (characters of a text,
// bytes of a fixed-size value; 2147483647 for a long column), type, and precision and scale
// (255 where they do not apply).
struct DBCOLUMNINFO {
    std::string name;
    DBORDINAL iOrdinal = 0;
    DBLENGTH ulColumnSize = 0;
    DBTYPE wType = DBTYPE_EMPTY;
    BYTE bPrecision = 255;
    BYTE bScale = 255;
};
