// Connect strings as the configuration gives them, read for their password item: any text is read
// without a crash, and the password found is a piece of one item of the text, holding no ";",
// found only where the text names a password.
#include "base/connect_string_password.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool NamesPassword(const std::string& text) {
    for (std::size_t at = 0; at + 8 <= text.size(); ++at)
        if (strncasecmp(text.c_str() + at, "password", 8) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string password = base::ConnectStringPassword(text);
    if (password.empty())
        return 0;
    if (password.find(';') != std::string::npos || text.find(password) == std::string::npos ||
        !NamesPassword(text))
        std::abort();
    return 0;
}
