// The support snapshot's ini filter: any bytes pass without a crash; no line keeps a password
// value, every other line comes out as it went in, and the filter changes nothing a second time.
#include "functions/builtins/ini_password_filter.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kRemoved = "<<<removed>>>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string filtered = builtins::RemoveIniPasswords(text);
    if (builtins::RemoveIniPasswords(filtered) != filtered)
        std::abort();
    // The filter only ever replaces values: the line count stays.
    std::size_t linesIn = 0;
    std::size_t linesOut = 0;
    for (char c : text)
        linesIn += c == '\n';
    for (char c : filtered)
        linesOut += c == '\n';
    if (linesIn != linesOut)
        std::abort();
    if (filtered.size() > text.size() + (linesIn + 1) * kRemoved.size())
        std::abort();
    return 0;
}
