#pragma once
// The rows of an export data file read against its mapping schema: QEL_SYSTEMS, VANTREL, DATA,
// then one ROW per row, each of its elements a field. Every value must fit its column (texts by
// their length, int and bigint as 32-bit and 64-bit numbers, float as a finite double,
// numeric(p,s) with at most p-s digits before the point, dates as "YYYY-MM-DD"); an absent field
// is NULL, as is an empty non-text one. An element the
// schema does not declare is skipped and named once. Refused: what the XML rules refuse
// (xml_input.h), another root, an element below a field, a field twice in a row, a value that
// does not fit. No state; any thread.

#include "platform/xmlbulk/bulk_schema.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::xmlbulk {

// One value per column of the schema, in its order; none for NULL.
using BulkRow = std::vector<std::optional<std::string>>;

struct BulkRows {
    std::vector<BulkRow> rows;
    std::vector<std::string> skipped; // undeclared element names, each once
};

// The rows of the text; none with the reason in error (naming the row, from 1, and the column
// where they apply).
std::optional<BulkRows> ReadBulkRows(const std::string& text, const BulkSchema& schema,
                                     std::string& error);
// Whether the value fits the column (as told above).
bool ValueFits(const BulkColumn& column, const std::string& value);

} // namespace platform::xmlbulk
