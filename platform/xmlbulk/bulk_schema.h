#pragma once
// The mapping schema of an export data file as the bulk loader takes it: the staging table
// (sql:relation), its key fields and its columns with their SQL types. Refused: no XML or one
// the XML rules refuse (xml_input.h); a relation outside the staging-table rule; column names
// other than letters, digits and "_"; unknown types or sizes beyond the server's; repeated
// columns; key fields that name no column. No state; any thread.

#include <optional>
#include <string>
#include <vector>

namespace platform::xmlbulk {

struct BulkColumn {
    enum class Kind { Int, BigInt, Float, Numeric, Date, Text };
    std::string name;
    Kind kind = Kind::Text;
    int precision = 0; // Numeric
    int scale = 0;     // Numeric
    int length = 0;    // Text
};

struct BulkSchema {
    std::string relation;
    std::vector<std::string> keys; // as the columns spell them
    std::vector<BulkColumn> columns;
    // The column of the name (case ignored), or null.
    const BulkColumn* Find(const std::string& name) const;
};

// The schema of the text, for a server of the Oracle personality when oracle is set (its sizes
// and type names); none with the reason in error.
std::optional<BulkSchema> ReadBulkSchema(const std::string& text, bool oracle, std::string& error);
// The column's type in the server's dialect: int, bigint, float, numeric(p,s), date, varchar(n),
// or NUMBER(10), NUMBER(19), FLOAT, NUMBER(p,s), DATE, VARCHAR2(n).
std::string ColumnTypeText(const BulkColumn& column, bool oracle);

} // namespace platform::xmlbulk
