// The reader of texts by Oracle's number format models (the input's first line the text, the
// rest the format): any pair is a number, no number or a refused format, never a crash, and a
// number read is written as a plain number literal of the text's digits.
#include "platform/dbserver/oracle_number_format.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string_view text = input.substr(0, line);
    const std::string_view format =
        line == std::string_view::npos ? std::string_view() : input.substr(line + 1);
    using platform::dbserver::FormattedNumber;
    const FormattedNumber read = platform::dbserver::ReadFormattedNumber(text, format);
    if (read.outcome != FormattedNumber::Outcome::Number) {
        Check(read.plain.empty());
        return 0;
    }
    std::string_view plain = read.plain;
    if (!plain.empty() && plain.front() == '-')
        plain.remove_prefix(1);
    const size_t point = plain.find('.');
    Check(point != 0 && point + 1 != plain.size() && !plain.empty());
    for (size_t k = 0; k < plain.size(); ++k)
        Check(IsDigit(plain[k]) || k == point);
    return 0;
}
