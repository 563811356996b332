// The decimal integer readers of outside text: the int reader held to its range, the 32-bit word
// and the 64-bit number. All three stop at the same character, within the text; a number that
// fits 64 bits is held or refused by the narrower readers exactly by its range.
#include "base/int64_text.h"
#include "base/number_text.h"

#include <climits>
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* start = text.c_str();
    const char* intEnd = nullptr;
    const char* wideEnd = nullptr;
    const int held = bounded_atoi(start, &intEnd);
    std::int64_t number = 0;
    const bool fits = int64_from_text(start, number, &wideEnd);
    std::uint32_t word = 7;
    const bool isWord = word32_from_text(start, word);
    Check(intEnd == wideEnd && intEnd >= start && intEnd <= start + size);
    if (fits) {
        Check(held == (number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number));
        Check(isWord == (number >= INT_MIN && number <= static_cast<std::int64_t>(UINT32_MAX)));
        Check(!isWord || word == static_cast<std::uint32_t>(number));
    } else {
        Check((held == INT_MAX || held == INT_MIN) && !isWord);
    }
    if (!isWord)
        Check(word == 7);
    return 0;
}
