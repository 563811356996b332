#include "platform/dbserver/unique_index.h"

#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/sqlite_messages.h"

#include <strings.h>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr std::string_view kIndexMark = " in index '";

// One text column of the rows of a pragma statement.
std::vector<std::string> PragmaTexts(sqlite3* db, const std::string& sql, int column) {
    std::vector<std::string> texts;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, column);
            texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        // Columns read in part are none: no index is named for them.
        if (rc != SQLITE_DONE)
            texts.clear();
    }
    sqlite3_finalize(stmt);
    return texts;
}

// The columns of "T.A, T.B".
std::vector<std::string> MessageColumns(std::string_view message) {
    std::vector<std::string> columns;
    const size_t colon = message.find(": ");
    if (colon == std::string_view::npos)
        return columns;
    std::string_view rest = message.substr(colon + 2);
    while (!rest.empty()) {
        const size_t comma = rest.find(", ");
        const std::string_view qualified = rest.substr(0, comma);
        const size_t dot = qualified.find('.');
        columns.emplace_back(dot == std::string_view::npos ? qualified : qualified.substr(dot + 1));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return columns;
}

bool SameColumns(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (strcasecmp(a[k].c_str(), b[k].c_str()) != 0)
            return false;
    }
    return true;
}

} // namespace

std::string CreatedUniqueIndex(sqlite3* db, std::string_view message) {
    std::string table, column;
    ConstraintColumn(message, table, column);
    if (table.empty() || column.empty())
        return std::string();
    const std::vector<std::string> columns = MessageColumns(message);
    sqlite3_stmt* stmt = nullptr;
    // index_list: seq, name, unique, origin ("c" for CREATE INDEX, "u" for UNIQUE), partial.
    if (sqlite3_prepare_v2(db, ("PRAGMA index_list(" + QuotedName(table) + ")").c_str(), -1, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::string();
    }
    std::vector<std::string> created;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* origin = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        if (sqlite3_column_int(stmt, 2) == 1 && origin && std::string_view(origin) == "c")
            created.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::string();
    for (const std::string& index : created) {
        // index_info: seqno, cid, name.
        if (SameColumns(PragmaTexts(db, "PRAGMA index_info(" + QuotedName(index) + ")", 2),
                        columns))
            return index;
    }
    return std::string();
}

std::string WithUniqueIndex(std::string_view message, const std::string& index) {
    return std::string(message) + std::string(kIndexMark) + index + "'";
}

std::string UniqueIndexOf(std::string_view message) {
    const size_t mark = message.find(kIndexMark);
    if (mark == std::string_view::npos || message.back() != '\'')
        return std::string();
    const size_t begin = mark + kIndexMark.size();
    return std::string(message.substr(begin, message.size() - 1 - begin));
}

} // namespace platform::dbserver
