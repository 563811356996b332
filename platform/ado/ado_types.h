#pragma once
// The codes of the ADO object model: data types, parameter directions, command types, object
// states, cursor and lock types, execute options, the field status words of record binding,
// ADO's own error codes and the OLE DB result codes that the provider answers with.

#include "platform/com/hresult.h"

enum DataTypeEnum : LONG {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adDecimal = 14,
    adUnsignedTinyInt = 17,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum ParameterDirectionEnum : LONG {
    adParamUnknown = 0,
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

// Command types and execute options are combined with "|" (adCmdText | adExecuteNoRecords), so
// they are plain constants of one type.
using CommandTypeEnum = LONG;
constexpr LONG adCmdUnspecified = -1;
constexpr LONG adCmdText = 1;
constexpr LONG adCmdTable = 2;
constexpr LONG adCmdStoredProc = 4;
constexpr LONG adCmdUnknown = 8;
constexpr LONG adCmdTableDirect = 512;

using ExecuteOptionEnum = LONG;
constexpr LONG adOptionUnspecified = -1;
constexpr LONG adAsyncExecute = 0x10;
constexpr LONG adAsyncFetch = 0x20;
constexpr LONG adExecuteNoRecords = 0x80;

enum ObjectStateEnum : LONG {
    adStateClosed = 0,
    adStateOpen = 1,
};

enum CursorTypeEnum : LONG {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum : LONG {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

// The status word of a bound field after each move.
enum ADOFieldStatusEnum : ULONG {
    adFldOK = 0,
    adFldCantConvertValue = 2,
    adFldNull = 3,
    adFldTruncated = 4,
    adFldDataOverflow = 6,
};

// ADO's own errors; the HRESULT of one is 0x800A0000 + the number.
enum ErrorValueEnum : LONG {
    adErrInvalidArgument = 3001,
    adErrNoCurrentRecord = 3021,
    adErrIllegalOperation = 3219,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrDataConversion = 3421,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrProviderNotFound = 3706,
    adErrInvalidConnection = 3709,
};

constexpr HRESULT AdoErrorResult(ErrorValueEnum error) {
    return MakeHResult(0x800A0000u + static_cast<std::uint32_t>(error));
}

// What the OLE DB provider answers.
constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
constexpr HRESULT DB_E_CANTCONVERTVALUE = MakeHResult(0x80040E07u);
constexpr HRESULT DB_E_ERRORSINCOMMAND = MakeHResult(0x80040E14u);
constexpr HRESULT DB_E_INTEGRITYVIOLATION = MakeHResult(0x80040E2Fu);
constexpr HRESULT DB_E_NOTABLE = MakeHResult(0x80040E37u);
constexpr HRESULT DB_E_DATAOVERFLOW = MakeHResult(0x80040E57u);
constexpr HRESULT DB_SEC_E_AUTH_FAILED = MakeHResult(0x80040E4Du);
