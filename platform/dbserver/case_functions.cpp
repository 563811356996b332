#include "platform/dbserver/case_functions.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/letter_order.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/sql_functions.h"

#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace platform::dbserver {

namespace {

// The engine's optimisation flag of the Bloom filter of a join (SQLITE_BloomFilter, which
// sqlite3.h does not export).
constexpr int kBloomFilter = 0x00080000;

// The argument's text (as SQLite holds it, not copied) changed by the case mapping.
void CaseFunction(sqlite3_context* context, sqlite3_value* argument,
                  std::string (*map)(std::string_view)) {
    if (sqlite3_value_type(argument) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
    const auto bytes = static_cast<size_t>(sqlite3_value_bytes(argument));
    ResultText(context, map(text ? std::string_view(text, bytes) : std::string_view()));
}

void UpperFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    CaseFunction(context, argv[0], UpperCase1252);
}

void LowerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    CaseFunction(context, argv[0], LowerCase1252);
}

int NoCaseCollation(void*, int a_size, const void* a, int b_size, const void* b) {
    return CompareNoCase1252(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(b_size)));
}

int LetterCollation(void* order, int a_size, const void* a, int b_size, const void* b) {
    return static_cast<const LetterOrder*>(order)->Compare(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(b_size)));
}

void DeleteLetterOrder(void* order) {
    delete static_cast<LetterOrder*>(order);
}

// The letter order's version the database's NOCASE indexes were built in, 0 for code points;
// negative when it cannot be read.
int RecordedVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

// A failed SQLite call: its extended code and message, kept across the rollback that follows.
struct Failure {
    int code = SQLITE_OK;
    std::string message;
};

Failure FailureOf(sqlite3* db) {
    return {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

// Rebuilds the NOCASE indexes in the order of version unless the database records it already,
// and records it. Checked again under the write lock: another connection may have done it.
Failure BringIndexesToOrder(sqlite3* db, int version) {
    if (RecordedVersion(db) == version)
        return {};
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return FailureOf(db);
    const int recorded = RecordedVersion(db);
    bool done = recorded >= 0;
    if (done && recorded != version)
        done = sqlite3_exec(db, "REINDEX NOCASE", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(),
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    if (done && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return {};
    Failure failure = FailureOf(db);
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
}

// Registers the functions and the collation in order; for the letter order, brings the
// database's indexes to it.
Failure Attach(sqlite3* db, CaseBlindOrder order) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    // NOCASE finds texts of different lengths equal ('abc' and 'ABC '), but the engine's Bloom
    // filter of a join hashes a text by its length and would pass over such a pair: a join of two
    // text columns would miss the rows a comparison of one finds. The filter only saves time.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
    if (sqlite3_create_function_v2(db, "upper", 1, kFlags, nullptr, UpperFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "lower", 1, kFlags, nullptr, LowerFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        return FailureOf(db);
    if (order == CaseBlindOrder::CodePoints) {
        if (sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, NoCaseCollation,
                                        nullptr) != SQLITE_OK)
            return FailureOf(db);
        return {};
    }
    auto letters = std::make_unique<LetterOrder>();
    // SQLite owns the order once the collation is registered, and leaves it to its caller when
    // the registration fails.
    if (sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, letters.get(), LetterCollation,
                                    DeleteLetterOrder) != SQLITE_OK)
        return FailureOf(db);
    letters.release();
    return BringIndexesToOrder(db, LetterOrder::Version());
}

} // namespace

void AttachCaseFunctions(ServerConnection& connection, CaseBlindOrder order) {
    const Failure failure = Attach(connection.handle(), order);
    if (failure.code != SQLITE_OK)
        throw connection.personality().FromSqlite(failure.code, failure.message);
}

void AttachCaseFunctions(sqlite3* db, CaseBlindOrder order) {
    const Failure failure = Attach(db, order);
    if (failure.code != SQLITE_OK)
        throw ServerError(ErrorKind::Other,
                          "The case functions cannot be attached: " + failure.message);
}

void AttachCaseFunctions(sqlite3* db) {
    const int recorded = RecordedVersion(db);
    if (recorded < 0)
        throw ServerError(ErrorKind::Other,
                          std::string("The database's collation cannot be read: ") +
                              sqlite3_errmsg(db));
    AttachCaseFunctions(db, recorded == 0 ? CaseBlindOrder::CodePoints : CaseBlindOrder::Letters);
}

} // namespace platform::dbserver
