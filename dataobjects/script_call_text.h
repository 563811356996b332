#pragma once
// The texts that the folder's and the record's calls hand to the system's functions: a BSTR in
// the ANSI code page, or none for a null BSTR (the functions see it as null), and the answer of
// the named-condition function as a condition's result. Pure functions; any thread.

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/variant.h"

#include <optional>
#include <string>

namespace dataobjects {

// The built-in function that evaluates a named condition: 1 holds, 0 does not.
inline constexpr const char* kConditionFunction = "___ChkCondition";

// The text in the ANSI code page; none for a null BSTR.
std::optional<std::string> AnsiOrNull(BSTR text);
// The text's characters, or null for none.
const char* TextOrNull(const std::optional<std::string>& text);
// The condition function's answer as the result: 1 gives VARIANT_TRUE and 0 VARIANT_FALSE with
// S_OK; anything else (an error of the condition, no such function) is no answer: E_FAIL, with
// the value left as it was.
HRESULT ConditionAnswer(int answer, VARIANT_BOOL* value);

} // namespace dataobjects
