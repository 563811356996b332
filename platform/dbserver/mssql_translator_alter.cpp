// The MS SQL translator's ALTER TABLE ... ALTER COLUMN: the table rebuilt with the column's new
// type and NULL-ness (column_rebuild.h), its values converted as the server converts them.
#include "platform/dbserver/mssql_translator_internal.h"

#include "platform/dbserver/column_rebuild.h"
#include "platform/dbserver/column_type_limits.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_items.h"

#include <vector>

namespace platform::dbserver::mssql_translation {

std::string Translator::AlterColumn(size_t i, size_t end) const {
    const size_t last = AlteredTable(i, end);
    if (last == kNoItem || !IsWord(last + 1, end, "ALTER") || !IsWord(last + 2, end, "COLUMN"))
        return std::string();
    const size_t column = last + 3;
    const size_t type = column + 1;
    const auto shape = [&] {
        if (type >= end || !At(column).IsName() || TypeItem(column, end) != type)
            return false;
        size_t k = TypeEnd(type, end);
        if (IsWord(k, end, "NOT"))
            ++k;
        if (IsWord(k, end, "NULL"))
            ++k;
        return k == end && !IsWord(end - 1, end, "NOT");
    };
    if (!shape())
        Refuse("ALTER COLUMN other than ALTER COLUMN column type [NULL | NOT NULL]");
    if (!m_types)
        Refuse("ALTER COLUMN without the database's schema");
    // The rebuild is made from the schema as it is before the text runs: one that an earlier
    // statement of the text changes would lose that change.
    for (size_t k = 0; k < i; ++k) {
        if (At(k).kind == TokenKind::Word &&
            (At(k).Is("CREATE") || At(k).Is("ALTER") || At(k).Is("DROP")))
            Refuse("ALTER COLUMN behind a statement of its text that changes the schema");
    }
    const std::string table = NameOf(At(last));
    const std::optional<TableSchema> schema = m_types->SchemaOf(table);
    if (!schema)
        throw ServerError(ErrorKind::NoObject,
                          "Cannot find the object \"" + table +
                              "\" because it does not exist or you do not have permissions.",
                          4902);
    const std::string name = NameOf(At(column));
    if (!OldColumnOf(*schema, name).found)
        throw ServerError(ErrorKind::NoObject,
                          "ALTER TABLE ALTER COLUMN failed because column '" + name +
                              "' does not exist in table '" + table + "'.",
                          4924);
    std::vector<ColumnType> types;
    NoteType(column, end, types);
    CheckMSSqlColumnTypes(table, types);
    ColumnChange change;
    change.column = name;
    change.definition = Column(column, end);
    // A value converts as CONVERT converts it to the type, but a text too long for a character
    // type fails (8152) where CONVERT would cut it: the column's check refuses it.
    if (IsOneOf(At(type).text,
                {"int", "integer", "smallint", "tinyint", "bigint", "decimal", "numeric", "float",
                 "real", "money", "smallmoney", "bit", "datetime", "smalldatetime"})) {
        std::string type_text;
        for (size_t k = type; k < TypeEnd(type, end); ++k)
            type_text += At(k).text;
        change.value =
            "vtl_convert(" + StringLiteral(type_text) + ", " + NameText(At(column)) + ")";
    }
    change.triggers = [this, column, end](const std::string& sql_table) {
        return DigitTriggersOf(sql_table, column, end);
    };
    std::string refusal;
    std::string rebuilt = RebuiltTable(*schema, {change}, std::string(), refusal);
    if (!refusal.empty())
        Refuse("ALTER COLUMN of " + refusal);
    return Lead(i) + rebuilt;
}

} // namespace platform::dbserver::mssql_translation
