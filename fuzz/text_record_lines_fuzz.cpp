// The line parsers of the text record readers: a RecInfo field line and an STD description
// line. The first byte chooses; the rest is the line. A RecInfo name is a prefix of the line of
// at most 64 name characters with a value only when the line gives one; a description has an
// upper-case name and a type of C, D or N, or a refusal of -1 to -3.
#include "exchange/textrecords/text_in_lines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const textrecords::RecInfoLine parsed = textrecords::ParseRecInfoLine(line);
        Check(parsed.name.size() <= 64);
        Check(parsed.offset >= 0);
        Check(line.compare(0, parsed.name.size(), parsed.name) == 0);
        if (parsed.value)
            Check(!parsed.name.empty() && parsed.value->size() <= line.size());
    } else {
        const textrecords::FieldDescription parsed =
            textrecords::ParseFieldDescriptionLine(line.c_str());
        Check(parsed.result >= -3 && parsed.result <= 0);
        if (parsed.result == 0) {
            Check(std::string("CDN").find(parsed.field.type) != std::string::npos);
            Check(parsed.field.name.size() <= 127);
            for (const char c : parsed.field.name)
                Check(c < 'a' || c > 'z');
        }
    }
    return 0;
}
