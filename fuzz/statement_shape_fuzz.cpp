// The literal lifting of translated statements: any text gives a shape or none, never a crash,
// and a shape has one ? marker at least for each lifted value.
#include "platform/dbserver/statement_shape.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const auto shape = platform::dbserver::LiftLiterals(sql);
    if (!shape)
        return 0;
    const auto markers = static_cast<size_t>(std::count(shape->sql.begin(), shape->sql.end(), '?'));
    if (shape->literals.empty() || markers < shape->literals.size())
        std::abort();
    return 0;
}
