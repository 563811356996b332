#pragma once
// Texts of the job server's records: a field's value as text, a record's (complete)
// substitution, and a dictionary format filled with a text and a number. Any thread that may
// use the record; nothing is kept.

#include "platform/com/hresult.h"

#include <optional>
#include <string>

struct IRecordBuffer;

namespace jobs {

// The field's value as a code-page text; nothing when it cannot be read or made a text (null
// and empty values give "").
std::optional<std::string> FieldText(IRecordBuffer* record, const char* field);
// The record's substitution of the text: S_OK and the result, or the failing HRESULT.
HRESULT SubstituteText(IRecordBuffer* record, const std::string& text, std::string& result);
// The same, repeated until no "@", "$" or "#" is left or a pass changes nothing.
HRESULT SubstituteTextComplete(IRecordBuffer* record, const std::string& text, std::string& result);
// The dictionary's format filled with the text and the number when its only conversions are one
// "%s" followed by one "%d" (and "%%"); otherwise the text and the number joined by ": ".
std::string FormatTextAndNumber(const std::string& format, const std::string& text, int number);

} // namespace jobs
