#include "tools/system_names.h"

#include "platform/com/code_page.h"

namespace tools {

std::optional<std::string> UnnameableReason(const std::string& diskPath) {
    // The boundary turns each character without a 1252 form, and each byte that is not UTF-8,
    // into "?", and a "?" that comes back never goes out again.
    const std::string name = platform::com::Utf8ToAnsi(diskPath);
    if (name.find_first_of("?\\") == std::string::npos)
        return std::nullopt;
    return "the folder " + name +
           " cannot be named by the system: its name holds a character outside code page 1252 "
           "(Western European letters, digits and signs), \"?\" or \"\\\"";
}

} // namespace tools
