#pragma once
// The parts of the dialects' text fragments and native-error mapping that both build the same way,
// with the dialect's own words as arguments. Pure functions; safe on any thread.

#include "platform/com/com_bstr.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace database {

// 2 to the power n as a signed 32-bit number (powers beyond 31 wrap as the 32-bit value does);
// 0 for n outside 0 to 63.
int32_t PowerOfTwo(int n);

// Replaces the search text by LOWER('%text') ESCAPE '|': single quotes doubled, each of the
// escaped characters preceded by the bar; percent signs stay wildcards.
void MakeLikeCondition(CComBSTR& text, std::string_view escapedCharacters);

// Turns the "ASCIICHAR(10)" markers of a literal's content into line breaks written with the
// dialect's character function ("CHAR") and concatenation operator ("+"): 1 when a marker was
// converted (text is then a whole string expression, and the conversion is written to the
// debugger output), 0 when there was none (text unchanged).
int ConvertLineBreakMarkers(CComBSTR& text, std::string_view charFunction,
                            std::string_view concatenation);

// One native error number of the server and the system's code for it.
struct NativeErrorMapping {
    int native;
    int code;
};

// The code of the dialect's table for the number; else 701 for 50101 to 50110, 800 to 808 for
// 50200 to 50208, and -1 for any other number, with a line in "dw_error.err".
int MapNativeError(std::span<const NativeErrorMapping> mappings, int nativeError);

} // namespace database
