#pragma once
// The texts of the configuration COM objects at the COM boundary: a BSTR read as a code page
// 1252 text, refused when it holds a character that code page lacks (so nothing is stored
// altered), and a text handed to the caller as a new BSTR. Pure functions; any thread.

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <optional>
#include <string>

namespace configuration {

// The 1252 text of the BSTR (a null BSTR is the empty text); nothing when a character of it has
// no 1252 form.
std::optional<std::string> BstrToConfigText(BSTR text);
// *out receives a new BSTR of the text: S_OK, or E_OUTOFMEMORY with *out null.
HRESULT ReturnConfigText(const std::string& text, BSTR* out);

} // namespace configuration
