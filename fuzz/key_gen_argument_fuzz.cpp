// The argument scan of new-key requests: any text gives a request or a refusal, every message
// and text stays bounded by the argument and the field lengths, and a counter description always
// has its three numbers.
#include "dataobjects/key_gen_argument.h"
#include "interfaces/wyd_field_interface.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Names that begin with a letter are fields; the length follows from the name, "L..." names
// are long texts.
std::optional<KeyGenFieldInfo> Field(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return std::nullopt;
    if (name[0] == 'L')
        return KeyGenFieldInfo{2147483647, vtlLongVarChar};
    return KeyGenFieldInfo{static_cast<long>(name.size() * 7 % 40), vtlVarChar};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    KeyGenRequest request;
    std::vector<std::string> messages;
    const bool ok = ScanKeyGenArgument(argument, "FOLDER", Field, request, messages);
    if (!ok && messages.empty())
        std::abort();
    if (request.startValues.size() > size + 40 || request.fieldNames.size() > size)
        std::abort();
    if (ok && request.counter) {
        const size_t colons = std::count(request.genSpec.begin(), request.genSpec.end(), ':');
        if (colons != 3 || (request.genSpec[0] != ':' && request.genSpec.rfind("0:", 0) != 0))
            std::abort();
    }
    return 0;
}
