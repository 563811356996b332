#pragma once
// How the translators type the operands of a statement as the servers type them. Of the two
// operands of a comparison (=, <>, !=, <, >, <=, >= with either side, BETWEEN, IN with a list or
// a subquery, a simple CASE's operand and its WHEN values), of an assignment of UPDATE's SET, and
// of arithmetic (+, -, *, /, %), the one of a character type (a character column, a text literal,
// a text expression, a ? marker bound to a text) is converted to the other's number type (a
// number column, literal or expression, a ? marker bound to a number) row by row, so that a value
// that holds no number fails the statement with the server's conversion error; against a
// datetime (MS SQL) or DATE (Oracle) it is converted to a time, failing at a text that is none;
// on Oracle a varying text compares with a CHAR column without blank-padding.
// A value written into a character type (UPDATE's SET, INSERT's values or query, with or without
// a column list, CAST and MS SQL's CONVERT without a style) is marked to take the server's text
// (TextAssigned, the one place that decides it): on Oracle a number as TO_CHAR writes it and a
// DATE in the session's date format, on MS SQL a datetime in the style 0, a float in the style 0
// and a decimal or money column's value with the digits of its scale; MS SQL's ISNULL cuts a text
// replacement to the length of its sized character column. An operand's type is that of its column (of a table, a view or the
// personality's catalogue, column_types.h; of a derived table's query), literal or marker, of its
// function's result as expression_types.h declares it, of a CASE's results or of a subquery's
// column, of a time's arithmetic, or of a value of the server's own (the time, ROWNUM, a sequence's
// NEXTVAL, @@ variables). An operand of no such type (a function that has no entry there, a column
// of no table of the statement, a variable, a mix of types the server refuses) is refused (not
// supported), never compared as stored; a comparison with NULL and one of two binary values need
// no type, and a column declared without a type (a table made outside the personalities) compares
// as stored. MS SQL refuses a sum or average of a character column (8117). Each operator
// (arithmetic, a sign, ||, & and |, a comparison and the forms that compare as = does, LIKE) is
// looked up by its operands' type families, and each conversion (CAST, MS SQL's CONVERT, Oracle's
// TO_NUMBER, TO_CHAR and TO_DATE, a value written into a column) by its source's and target's, in
// the served table (served_forms.h); a pair no row names is refused there, with the server's error
// or as not served. NULL and a marker bound to NULL take the other operand's family; MS SQL's ||
// is left to the engine. The columns' types are read from the connected database when the
// statement is translated. Pure but for that read; any thread.

#include "platform/dbserver/column_types.h"
#include "platform/dbserver/expression_types.h"
#include "platform/dbserver/sql_value.h"
#include "platform/dbserver/statement_items.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

// The conversion of a text to a time: a datetime on MS SQL, a DATE on Oracle.
inline constexpr std::string_view kTimeConversion = "time";
// Oracle's comparison of a varying text with a CHAR column: the text as it is, not blank-padded.
inline constexpr std::string_view kUnpadded = "unpadded";
// Oracle's assignment of a number to a character column: the number's text as Oracle writes it.
inline constexpr std::string_view kNumberText = "number text";
// Oracle's conversion of a DATE to a text (a write into a character column, CAST, ||, LIKE,
// TO_NUMBER): the DATE's text in the session's date format, as TO_CHAR writes it without one.
inline constexpr std::string_view kDateText = "date text";
// MS SQL's conversion of a datetime to a number (CAST, CONVERT): its days since 1900-01-01 with
// the time as their fraction; "time days rounded" to an integer type, rounded to the nearest day.
inline constexpr std::string_view kTimeDays = "time days";
inline constexpr std::string_view kTimeDaysRounded = "time days rounded";
// MS SQL's assignment of a datetime to a character column: the time's text in the style 0.
inline constexpr std::string_view kTimeText = "time text";
// MS SQL's writing of a decimal or money value into a character type: the number with the
// digits of its scale, which follows this prefix, and for a CAST or CONVERT the type, whose
// length it must fit ("scaled text 2", "scaled text 2 varchar(10)").
inline constexpr std::string_view kScaledText = "scaled text ";
// MS SQL's writing of a float value into a character type: this prefix, the style (0: at most
// 6 significant digits, an exponent where the number needs one, '1.23457e+006'; 1: 8 digits and
// an exponent; 2: 16 digits and an exponent) and for a CAST or CONVERT the type behind a blank
// ("float text0", "float text1 varchar(20)").
inline constexpr std::string_view kFloatText = "float text";
// MS SQL's conversion of a text to a sized character type ("character varchar(3)"): the text
// cut to the type's length.
inline constexpr std::string_view kCharacterType = "character ";

// MS SQL's quotient of a float, decimal or money term (at the item of its "/"): divided with its
// fraction, never as integers.
inline constexpr std::string_view kFractionQuotient = "fraction quotient";

// MS SQL's sum, difference or product of exact number types (at the item of its operator):
// reckoned in decimal.
inline constexpr std::string_view kDecimalArithmetic = "decimal arithmetic";

struct ComparisonTyping {
    // Per item: at the first item of an operand that converts, the type it converts to: a number
    // type ("int", "numeric(38,2)", "float", a number column's declared type; "number" for
    // Oracle), kTimeConversion, kUnpadded, kNumberText, kTimeText, kScaledText and the scale,
    // kFloatText or kCharacterType and the type, kDateText, kTimeDays, kTimeDaysRounded; else
    // empty.
    std::vector<std::string> conversions;
    // Per item: at the first item of an operand that converts, the item behind the operand.
    std::vector<size_t> conversion_ends;
    // The conversions of operands that begin at the item of another one that converts (the text
    // of 'x' + DT, and the sum beside LIKE), by their first item and the item behind them.
    std::map<std::pair<size_t, size_t>, std::string> nested_conversions;

    void Resize(size_t items) {
        conversions.resize(items);
        conversion_ends.resize(items, kNoItem);
    }
    // The conversion of the operand [begin, end), or the empty text.
    const std::string& ConversionOf(size_t begin, size_t end) const {
        static const std::string kNone;
        if (begin < conversions.size() && conversion_ends[begin] == end)
            return conversions[begin];
        const auto nested = nested_conversions.find({begin, end});
        return nested == nested_conversions.end() ? kNone : nested->second;
    }
};

// The kind of the value bound to each ? marker of a statement text, in the markers' order: 'i'
// an integer within an int, 'b' a larger integer, 'r' a double, 't' a text, 'n' NULL, '-' another
// (bytes). A marker beyond the text's kinds is of no known type.
std::string MarkerKinds(const std::vector<SqlValue>& values);

// The dialect's words that never begin an operand, by item.
using KeywordAt = std::function<bool(size_t item)>;
// A name item as the database stores it.
using StoredNameAt = std::function<std::string(size_t item)>;

// Notes the typed comparisons of the statement [begin, end) in typing, sized to the items.
// marker_kinds gives the kinds of the values bound to the text's ? markers (MarkerKinds).
void NoteNumberComparisons(const StatementItems& items, size_t begin, size_t end,
                           NumberDialect dialect, const KeywordAt& keyword,
                           const StoredNameAt& stored_name, const ColumnTypes& types,
                           std::string_view marker_kinds, ComparisonTyping& typing);

// The number type of a number literal as the MS SQL server types it: "int" for digits within
// an int, "numeric(38,s)" for a decimal (s its fraction digits) or a longer integer, "float" for
// one with an exponent.
std::string MSSqlLiteralType(std::string_view literal);

} // namespace platform::dbserver
