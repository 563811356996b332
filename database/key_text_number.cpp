/*
 * Turns a key text into a double and tells whether it can serve as a key.
 */
#include "database/key_text_number.h"

#include "database/db_trace.h"
#include "platform/com/code_page.h"

#include <cmath>

double KeyTextToNumber(std::u16string& key) {
    // Only the first comma changes: "1,5" gives 1.5, but "1.234,5" becomes "1.234.5" and reads as
    // 1.234.
    if (const size_t comma = key.find(u','); comma != std::u16string::npos)
        key[comma] = u'.';
    return StrToDoubleC(platform::com::WideToAnsi(key).c_str());
}

bool IsPositiveKey(double key) {
    return !std::isnan(key) && key > 0;
}
