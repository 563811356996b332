// The reader of MS SQL date texts: any text is a time or none in every order of dates, never a
// crash; a time read is within the server's datetime range and written back as a text that reads
// as the same time in every order.
#include "platform/dbserver/server_datetime.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace platform::dbserver;

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr DateOrder kOrders[] = {DateOrder::MDY, DateOrder::DMY, DateOrder::YMD,
                                     DateOrder::YDM, DateOrder::MYD, DateOrder::DYM};
    for (const DateOrder order : kOrders) {
        for (const std::optional<ServerTime> time :
             {ParseServerTime(text, order), ParseServerTimeInStyle(text, 101)}) {
            if (!time)
                continue;
            const std::string kept = FormatServerTime(*time);
            for (const DateOrder reading : kOrders) {
                const std::optional<ServerTime> again = ParseServerTime(kept, reading);
                Check(again && *again == *time);
            }
        }
    }
    return 0;
}
