// The MS SQL statement translator: any text is translated or refused with the server's error,
// never with a crash or another exception.
#include "platform/dbserver/mssql_translator.h"
#include "platform/dbserver/server_error.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)platform::dbserver::TranslateMSSqlStatement(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const platform::dbserver::ServerError&) {
    }
    return 0;
}
