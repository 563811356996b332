#pragma once
// UTF-8 (the database's texts) to UTF-16 (BSTR, the COM boundary) and back. Malformed UTF-8 and
// lone surrogates become U+FFFD. Pure functions, any thread.

#include "platform/com/bstr.h"

#include <string>
#include <string_view>

namespace platform::ado {

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
// A new BSTR that the caller frees; null only when memory runs out.
BSTR Utf8ToBstr(std::string_view utf8);
// All SysStringLen characters of the BSTR; null is the empty text.
std::string BstrToUtf8(BSTR text);

} // namespace platform::ado
