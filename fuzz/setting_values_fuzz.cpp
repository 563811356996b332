// The readers of configured values: the login's whole-number settings and the event-log rules
// take any text without a crash, and a number read back prints as a number.
#include "session/log_event_filter.h"
#include "session/login_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto number = session::WholeNumber(text)) {
        if (session::WholeNumber(std::to_string(*number)) != number)
            std::abort();
    }
    CLogEventFilter::ParseDefaultValue(text);
    CLogEventFilter::ParseEventValue(text);
    return 0;
}
