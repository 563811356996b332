// The Oracle statement translator: any text is translated or refused with the server's error,
// never with a crash or another exception.
#include "platform/dbserver/oracle_translator.h"
#include "platform/dbserver/server_error.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string owner = "VANTREL";
    try {
        (void)platform::dbserver::TranslateOracleStatement(
            std::string_view(reinterpret_cast<const char*>(data), size), owner);
    } catch (const platform::dbserver::ServerError&) {
    }
    return 0;
}
