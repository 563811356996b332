#pragma once
// How a field value is written into the SQL text of a record statement: the class of its ADO
// type, the value's text, numbers fitted to the column's precision and scale, date literals of
// the dialect and quoted texts. Values reach a statement only through these functions. Pure
// functions of the arguments and the calling thread's user locale; nothing is kept.

#include "platform/com/variant.h"

#include <string>

class CVantrelConnection;

namespace database {

enum class ValueClass { kNumeric, kDate, kGuid, kText };

// numeric 4, 5, 14, 131, 139; date 7, 133, 135; GUID 72; every other code is text.
ValueClass ClassOfAdoType(long type);

// The value as text, converted by the VARIANT conversion in the user's locale (a number may come
// with a decimal comma, a date in the user's date form): S_OK, with an empty text for a null or
// empty value; the conversion's failure and an empty text for a value that has no text form
// (such as a date outside the years 100 to 9999).
HRESULT ValueText(const VARIANT& value, std::u16string& text);
// ValueText without its result: empty for a value that has no text form too.
std::u16string FieldValueText(const VARIANT& value);

// The number that text holds (a point or the locale's decimal separator), written with scale
// decimals in a field of length + 2 characters and trimmed. The approximate types single (4) and
// double (5) have no scale: their numbers are written exactly, in the shortest form that reads
// back as the same value. False when the number does not fit (or is no finite number), or when
// the text is 1024 characters or longer; out is then unchanged.
bool RenderNumber(const std::u16string& text, long type, long length, long scale,
                  std::u16string& out);

// True for a plain decimal number: optional sign, digits with at most one point, and an optional
// exponent. Such a text may stand in a statement as it is.
bool IsNumberText(const std::u16string& text);

// A number as read from the database (its first comma made a point): true and the text in out
// when it is a plain decimal number, else false and out unchanged.
bool OriginalNumber(const std::u16string& text, std::u16string& out);

// Cuts text to length characters for the types char (129) and varchar (200); true when it cut.
bool CutToColumn(std::u16string& text, long type, long length);

// A text literal: every single quote doubled, the dialect's line-break markers converted, and
// the result between single quotes unless the dialect made a complete expression of it. With
// nullWord, a result that reads exactly NULL is written as the SQL null instead.
std::u16string TextLiteral(CVantrelConnection& connection, const std::u16string& text,
                           bool nullWord);

// The dialect's date literal of a date text (FormatVariantDate, then the connection's
// GetDateLiteral); "NULL" when the text gives no date digits. The FormatVariantDate failure when
// the text is no valid date, out unchanged.
HRESULT DateLiteral(CVantrelConnection& connection, const std::u16string& text,
                    std::u16string& out);

} // namespace database
