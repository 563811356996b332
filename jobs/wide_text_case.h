#pragma once
// Comparison of wide texts without regard to case, as the link table compares entity types and
// relationship ids: the letters of code page 1252 (ASCII, the Latin-1 letters and Š Œ Ž Ÿ) in
// either case are equal; every other character only to itself. Pure functions, any thread.

#include <string_view>

namespace jobs {

bool EqualNoCase(std::u16string_view a, std::u16string_view b);
// Whether the text begins with the prefix, case ignored.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

} // namespace jobs
