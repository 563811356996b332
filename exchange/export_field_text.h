#pragma once
// The text of a field value as the export's data documents hold it. Pure function, any thread
// (the C locale is taken for the calling thread alone, for the conversion's length).

#include "platform/com/variant.h"

#include <string>

// Dates (ADO types 7, 133 and 135) as YYYY-MM-DD, without their time; every other kind through
// the variant conversion to a text, in the C locale whatever the user's (numbers with a point and
// no grouping, as the schema's xsd:double and xsd:int read them; booleans "-1" and "0"); the
// text in code page 1252. Empty for a null or empty value and for one that cannot be converted
// (a date outside the years 100 to 9999 among them).
std::string ExportFieldText(const VARIANT& value, LONG adoType);
