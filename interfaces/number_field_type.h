#pragma once
// Which field types hold numbers. Pure function.

#include "interfaces/wyd_field_interface.h"

// Whether values of the type are numbers: the integer types, currency and the types with
// decimals. Their defined length is a size in bytes or a precision, never a width of their text.
inline bool IsNumberFieldType(LONG type) {
    switch (type) {
    case vtlTinyInt:
    case vtlSmallInt:
    case vtlInteger:
    case vtlBigInt:
    case vtlUnsignedTinyInt:
    case vtlUnsignedSmallInt:
    case vtlUnsignedInt:
    case vtlUnsignedBigInt:
    case vtlCurrency:
    case vtlSingle:
    case vtlDouble:
    case vtlDecimal:
    case vtlNumeric:
    case vtlVarNumeric:
        return true;
    default:
        return false;
    }
}
