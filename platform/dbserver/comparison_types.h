#pragma once
// How the translators type a comparison of a column with a number as the servers type it. A
// column of a character type compared with number literals (=, <>, !=, <, >, <=, >= with the
// column on either side, BETWEEN, IN) is converted to the numbers' type row by row, so that a row
// that holds no number fails the statement with the server's conversion error, as the server
// converts the text side; with the Oracle dialect, a text literal compared with a number column
// is read as a number once (ORA-01722 for one that is none). The column's type is read from the
// connected database when the statement is translated. Pure but for that read; any thread.

#include "platform/dbserver/column_types.h"
#include "platform/dbserver/statement_items.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::dbserver {

enum class NumberDialect { MSSql, Oracle };

struct ComparisonTyping {
    // Per item: at the first item of a column reference that converts, the number type it
    // converts to ("int", "numeric(38,2)", "float"; "number" for Oracle); else empty.
    std::vector<std::string> column_conversions;
    // Per item: a text literal read as a number (Oracle).
    std::vector<bool> number_literals;
};

// The dialect's words that never begin an operand, by item.
using KeywordAt = std::function<bool(size_t item)>;
// A name item as the database stores it.
using StoredNameAt = std::function<std::string(size_t item)>;

// Notes the typed comparisons of the statement [begin, end) in typing, whose vectors are sized to
// the items.
void NoteNumberComparisons(const StatementItems& items, size_t begin, size_t end,
                           NumberDialect dialect, const KeywordAt& keyword,
                           const StoredNameAt& stored_name, const ColumnTypes& types,
                           ComparisonTyping& typing);

// The number type of a number literal as the MS SQL server types it: "int" for digits within
// an int, "numeric(38,s)" for a decimal (s its fraction digits) or a longer integer, "float" for
// one with an exponent.
std::string MSSqlLiteralType(std::string_view literal);

} // namespace platform::dbserver
