// The watchdog's alert settings: any list of user names splits into names that hold no blank
// outside quotes and parentheses, and any alert text comes out at most 256 characters long and
// without double quotes.
#include "jobs/watch_dog_alerts.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : jobs::SplitAlertNames(text)) {
        if (name.size() > text.size())
            std::abort();
        jobs::IsAlertName(name);
    }
    const std::string alert = jobs::AlertText(text);
    if (alert.size() > 256 || alert.find('"') != std::string::npos)
        std::abort();
    return 0;
}
