/*
 * Parses through 64 bits so that a value beyond 32 bits is noticed instead of wrapped. On refusal
 * it builds one error object and uses it both for the calling thread and for the exception.
 */
#include "database/integer_parameter.h"

#include "base/int64_text.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"

#include <cstdint>

LONG IntegerParameterValue(const std::string& text, _Parameter* parameter, LONG position,
                           const char16_t* source) {
    std::int64_t number = 0;
    // 2147483647 is returned; 2147483648 is in the 64-bit range but fails this test and goes on to
    // the error.
    if (int64_from_text(text.c_str(), number) && number >= INT32_MIN && number <= INT32_MAX)
        return static_cast<LONG>(number);
    CComBSTR name;
    if (parameter != nullptr)
        parameter->get_Name(&name);
    // A null parameter and an unnamed one both leave the name empty, so position 3 reads "number
    // 3".
    const std::string named =
        name.Length() > 0 ? "\"" + name.ToAnsi() + "\"" : "number " + std::to_string(position);
    // The reason becomes the thread's error, which the session's error report reads.
    const std::string reason =
        "The value \"" + text + "\" of the integer parameter " + named + " does not fit in 32 bits";
    CComPtr<IErrorInfo> info =
        platform::com::ErrorInfoOf(platform::com::AnsiToWide(reason), source);
    SetErrorInfo(0, info);
    throw _com_error(DISP_E_OVERFLOW, info, true);
}
