/*
 * Answers what type a function call yields by searching one of two constant tables, picked by
 * dialect. A lookup takes the dialect's table as a span, walks it from the top and hands back a
 * pointer to the entry itself, whose rule tells the caller where the type comes from. The same
 * name can carry different rules in the two tables: SUM follows its first argument for MS SQL but
 * is a number for Oracle, and COALESCE weighs its arguments for MS SQL but takes the first one's
 * type for Oracle. The tables are built at compile time and never change, so lookups share no
 * mutable state and need no call order.
 */
#include "platform/dbserver/expression_types.h"

#include "platform/dbserver/sql_tokenizer.h"

namespace platform::dbserver {

namespace {

using enum ResultRule;

// The functions of Transact-SQL that the MS SQL personality serves, by their result types.
constexpr FunctionResult kMSSql[] = {
    {"ABS", First, ""},
    {"ACOS", Number, "float"},
    {"ASCII", Number, "int"},
    {"ASIN", Number, "float"},
    {"AVG", First, ""},
    {"CAST", Cast, ""},
    {"CEILING", First, ""},
    {"CHAR", Text, ""},
    {"CHARINDEX", Number, "int"},
    {"COALESCE", Arguments, ""},
    {"CONVERT", Cast, ""},
    {"COUNT", Number, "int"},
    {"DATALENGTH", Number, "int"},
    {"DATEADD", Datetime, ""},
    {"DATEDIFF", Number, "int"},
    {"DATENAME", Text, ""},
    {"DATEPART", Number, "int"},
    {"DAY", Number, "int"},
    {"EXP", Number, "float"},
    {"FLOOR", First, ""},
    {"GETDATE", Datetime, ""},
    {"HOST_NAME", Text, ""},
    {"IDENT_CURRENT", Number, "numeric(38,0)"},
    {"ISDATE", Number, "int"},
    {"ISNULL", First, ""},
    {"ISNUMERIC", Number, "int"},
    {"LEFT", Text, ""},
    {"LEN", Number, "int"},
    {"LOG", Number, "float"},
    {"LOG10", Number, "float"},
    {"LOWER", Text, ""},
    {"LTRIM", Text, ""},
    {"MAX", First, ""},
    {"MIN", First, ""},
    {"MONTH", Number, "int"},
    {"NCHAR", Text, ""},
    {"NULLIF", First, ""},
    {"OBJECT_ID", Number, "int"},
    {"OBJECTPROPERTY", Number, "int"},
    {"PATINDEX", Number, "int"},
    {"POWER", First, ""},
    {"REPLACE", Text, ""},
    {"RIGHT", Text, ""},
    {"ROUND", First, ""},
    {"RTRIM", Text, ""},
    {"SCOPE_IDENTITY", Number, "numeric(38,0)"},
    {"SPACE", Text, ""},
    {"SQRT", Number, "float"},
    {"STR", Text, ""},
    {"STUFF", Text, ""},
    {"SUBSTRING", Text, ""},
    {"SUM", First, ""},
    {"UPPER", Text, ""},
    {"YEAR", Number, "int"},
};

// The functions of Oracle SQL that the Oracle personality serves, by their result types.
constexpr FunctionResult kOracle[] = {
    {"ABS", First, ""},
    {"ACOS", Number, "number"},
    {"ADD_MONTHS", Datetime, ""},
    {"ASIN", Number, "number"},
    {"AVG", Number, "number"},
    {"BITAND", Number, "number"},
    {"CAST", Cast, ""},
    {"CEIL", First, ""},
    {"CHR", Text, ""},
    {"COALESCE", First, ""},
    {"CONCAT", Text, ""},
    {"COUNT", Number, "number"},
    {"DECODE", Decode, ""},
    {"EXTRACT", Number, "number"},
    {"FLOOR", First, ""},
    {"GETDATE", Datetime, ""}, // SYSDATE, for the shared tables' defaults
    {"GREATEST", First, ""},
    {"INITCAP", Text, ""},
    {"INSTR", Number, "number"},
    {"LAST_DAY", Datetime, ""},
    {"LEAST", First, ""},
    {"LENGTH", Number, "number"},
    {"LN", Number, "number"},
    {"LOG", Number, "number"},
    {"LOWER", Text, ""},
    {"LPAD", Text, ""},
    {"LTRIM", Text, ""},
    {"MAX", First, ""},
    {"MIN", First, ""},
    {"MOD", Number, "number"},
    {"MONTHS_BETWEEN", Number, "number"},
    {"NEXT_DAY", Datetime, ""},
    {"NULLIF", First, ""},
    {"NVL", First, ""},
    {"NVL2", Second, ""},
    {"POWER", Number, "number"},
    {"REPLACE", Text, ""},
    {"ROUND", First, ""},
    {"RPAD", Text, ""},
    {"RTRIM", Text, ""},
    {"SQRT", Number, "number"},
    {"SUBSTR", Text, ""},
    {"SUM", Number, "number"},
    {"TO_CHAR", Text, ""},
    {"TO_DATE", Datetime, ""},
    {"TO_NUMBER", Number, "number"},
    {"TRANSLATE", Text, ""},
    {"TRIM", Text, ""},
    {"TRUNC", First, ""},
    {"UPPER", Text, ""},
};

} // namespace

// The span views an array of static storage, so it and pointers to its entries stay valid for the
// whole run and callers free nothing.
std::span<const FunctionResult> FunctionResults(NumberDialect dialect) {
    if (dialect == NumberDialect::MSSql)
        return kMSSql;
    // Every dialect other than MSSql ends here, so a further enumerator would get Oracle's types
    // until it has a branch of its own.
    return kOracle;
}

// The scan is linear and the first match wins, so the alphabetical order only helps readers, and a
// second entry of the same name would never be reached.
const FunctionResult* FunctionResultOf(NumberDialect dialect, std::string_view name) {
    for (const FunctionResult& entry : FunctionResults(dialect)) {
        if (SameName(entry.name, name))
            return &entry;
    }
    // Callers must test for this before reading the rule: ISNULL is found for MSSql, but for
    // Oracle, whose table has NVL instead, the loop runs out and ends here.
    return nullptr;
}

} // namespace platform::dbserver
