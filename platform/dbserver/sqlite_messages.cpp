#include "platform/dbserver/sqlite_messages.h"

#include <cstdio>
#include <sqlite3.h>

namespace platform::dbserver {

namespace {

ServerError Answer(const SqliteAnswer& answer, std::string_view message = std::string_view()) {
    return ServerError(answer.kind, answer.message + std::string(message), answer.native);
}

} // namespace

ServerError FromSqliteFailure(int extended_code, std::string_view message,
                              const SqliteAnswers& answers) {
    switch (extended_code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Answer(answers.busy);
    case SQLITE_READONLY:
        return Answer(answers.read_only);
    case SQLITE_FULL:
        return Answer(answers.full);
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Answer(answers.unusable, message);
    case SQLITE_MISMATCH:
        return Answer(answers.mismatch);
    case SQLITE_TOOBIG:
        return Answer(answers.too_big);
    default:
        return Answer(answers.other, message);
    }
}

std::optional<ValueCounts> InsertCountMismatch(std::string_view message) {
    const std::string text(message);
    ValueCounts counts{0, 0};
    char table[256];
    if (std::sscanf(text.c_str(), "%d values for %d columns", &counts.values, &counts.columns) ==
            2 ||
        std::sscanf(text.c_str(), "table %255s has %d columns but %d values were supplied", table,
                    &counts.columns, &counts.values) == 3)
        return counts;
    return std::nullopt;
}

void ConstraintColumn(std::string_view message, std::string& table, std::string& column) {
    const size_t colon = message.find(": ");
    const std::string_view qualified =
        colon == std::string_view::npos ? std::string_view() : message.substr(colon + 2);
    const std::string_view first = qualified.substr(0, qualified.find(','));
    const size_t dot = first.find('.');
    table = std::string(first.substr(0, dot));
    column = dot == std::string_view::npos ? std::string() : std::string(first.substr(dot + 1));
}

} // namespace platform::dbserver
