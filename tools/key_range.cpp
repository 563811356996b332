/*
 * Gives a database a block of ten million keys and holds its key counter inside it. StartKeyRange
 * moves the counter to the block's start and adds the QELKEY_RANGE table and the trigger that
 * stops the counter at the block's end. It has to run before GiveCopyItsOwnRange, which rewrites
 * that table and trigger for a copied file. ReadKeyRangeUse only reads the counter and the range.
 * Each of these three works on a connection of its own; the state shared between calls in the
 * process is the source of drawn ranges.
 */
#include "tools/key_range.h"

#include "platform/dbserver/installation_identity.h"
#include "platform/dbserver/server_error.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

using namespace platform::dbserver;

namespace tools {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    throw ServerError(ErrorKind::Other, message);
}

// Atomic, so the source can be replaced while another thread draws. It never holds null, because
// SetKeyRangeSource turns null into RandomKeyRange.
std::atomic<int (*)()> g_source{&RandomKeyRange};

// The caller owns the returned connection and must close it. On failure the reason is copied
// before sqlite3_close, because the message belongs to the handle.
sqlite3* OpenDatabase(const std::string& database_file, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database_file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        Fail("The database " + database_file + " cannot be opened: " + reason + ".");
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The trigger that refuses every move of the key table past the range's last key, whoever
// writes it, with the range's reason.
std::string RangeEndTrigger(int range) {
    // The reason enters the trigger as an SQL text, its quotes doubled.
    std::string reason;
    for (const char c : RangeEndReason(range))
        reason += c == '\'' ? std::string("''") : std::string(1, c);
    // The last key itself is still allowed: for range 5 the condition is NEW.QELKEY > 59999999.
    // kKeyRangeSize makes the product a long long, which it has to be: the last key of range 9999
    // is 99999999999 and does not fit 32 bits.
    return "CREATE TRIGGER QELKEY_RANGE_END BEFORE UPDATE OF QELKEY ON QELKEY WHEN NEW.QELKEY > " +
           std::to_string((range + 1) * kKeyRangeSize - 1) + " BEGIN SELECT RAISE(ABORT, '" +
           reason + "'); END;";
}

// The installation's folder: the one that holds its database file.
std::string InstallationFolder(const std::string& database_file) {
    // Made absolute first, since a bare file name has an empty parent path.
    return std::filesystem::absolute(database_file).parent_path().string();
}

// Runs the statements as one transaction: "" or the database's reason.
std::string RunTransaction(sqlite3* db, const std::string& statements) {
    char* message = nullptr;
    // sqlite3_exec stops at the first failing statement, so COMMIT is reached only when everything
    // before it succeeded. The text passed in must end with a semicolon and hold no transaction
    // commands.
    const bool done = sqlite3_exec(db, ("BEGIN IMMEDIATE;" + statements + "COMMIT;").c_str(),
                                   nullptr, nullptr, &message) == SQLITE_OK;
    std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    if (done)
        return "";
    // Read before the ROLLBACK, which would replace the connection's last error.
    if (error.empty())
        error = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

} // namespace

int RandomKeyRange() {
    // Drawn without bias: a 32-bit number below the largest multiple of the count.
    constexpr std::uint32_t kCount = kKeyRanges;
    // With 9999 ranges the limit is 4294960461, that is 429539 times 9999. Numbers from there to
    // 4294967295 are drawn again, as keeping them would make the low ranges slightly likelier.
    // Starting at the limit makes the loop draw at least once.
    constexpr std::uint32_t kLimit = UINT32_MAX / kCount * kCount;
    std::uint32_t number = kLimit;
    while (number >= kLimit)
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&number), sizeof number) != 1)
            Fail("No random bytes for the installation's key range.");
    // The remainder runs from 0 to 9998, so adding 1 gives 1 to 9999.
    return static_cast<int>(number % kCount) + 1;
}

int DrawKeyRange() {
    return g_source.load()();
}

void SetKeyRangeSource(int (*source)()) {
    g_source.store(source != nullptr ? source : &RandomKeyRange);
}

void CheckKeyRange(int range) {
    if (range < 1 || range > kKeyRanges)
        Fail("The key range " + std::to_string(range) + " is not one of 1 to " +
             std::to_string(kKeyRanges) + ".");
}

std::string GroupedDigits(long long number) {
    const std::string digits = std::to_string(number);
    const size_t sign = number < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (size_t at = sign; at < digits.size(); ++at) {
        // A comma goes in where a multiple of three digits is left, but not before the first
        // digit: 59999999 gets one at positions 2 and 5, and -1234 becomes -1,234.
        if (at > sign && (digits.size() - at) % 3 == 0)
            grouped += ',';
        grouped += digits[at];
    }
    return grouped;
}

std::string RangeEndReason(int range) {
    // Range 5 reads as keys 50,000,001 to 59,999,999. The start value 50,000,000 is not counted,
    // because the counter is raised before a new key is read from it.
    return "The key range " + std::to_string(range) + " of this installation (keys " +
           GroupedDigits(range * kKeyRangeSize + 1) + " to " +
           GroupedDigits((range + 1) * kKeyRangeSize - 1) +
           ") is used up: no key beyond it is handed out, since it would be a key of the next "
           "installation's range. Make the new records in a new installation of a range of "
           "its own (vantrel-db init <folder> --key-range N).";
}

void StartKeyRange(const std::string& database_file, int range) {
    CheckKeyRange(range);
    sqlite3* db = OpenDatabase(database_file, SQLITE_OPEN_READWRITE);
    const long long first = range * kKeyRangeSize;
    const long long last = first + kKeyRangeSize - 1;
    // The rows the schema brought keep their keys below the range; the key table moves only up.
    // The range is kept beside the key table, bounded by its trigger, and the database keeps the
    // installation it was made for.
    const std::string statements =
        "BEGIN;"
        "UPDATE QELKEY SET QELKEY = " +
        std::to_string(first) + " WHERE QELKEY < " + std::to_string(first) +
        ";"
        "CREATE TABLE QELKEY_RANGE (KEY_RANGE INT NOT NULL, FIRST_KEY DECIMAL(18,5) NOT NULL, "
        "LAST_KEY DECIMAL(18,5) NOT NULL);"
        "INSERT INTO QELKEY_RANGE VALUES (" +
        std::to_string(range) + ", " + std::to_string(first) + ", " + std::to_string(last) + ");" +
        RangeEndTrigger(range) +
        platform::dbserver::KeepInstallationStatements(database_file,
                                                       InstallationFolder(database_file));
    char* message = nullptr;
    // The statements open a transaction without committing it, so the count below can still undo
    // everything. A second call on the same database fails at CREATE TABLE and changes nothing.
    bool moved = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    std::string error = message != nullptr ? message : "";
    sqlite3_free(message);
    if (moved) {
        // Exactly the one row of the key table stands at the range's start.
        sqlite3_stmt* stmt = nullptr;
        const bool counted = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM QELKEY WHERE QELKEY = ?1",
                                                -1, &stmt, nullptr) == SQLITE_OK &&
                             sqlite3_bind_int64(stmt, 1, first) == SQLITE_OK &&
                             sqlite3_step(stmt) == SQLITE_ROW;
        // A counter already above the start was not moved and counts 0; two rows below it both
        // move and count 2. Either way the transaction is rolled back.
        moved = counted && sqlite3_column_int(stmt, 0) == 1;
        // A count that cannot be read gives the database's reason.
        error = !counted ? sqlite3_errmsg(db)
                : !moved ? "the key table does not hold one row below the range"
                         : "";
        sqlite3_finalize(stmt);
    }
    moved = moved && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!moved) {
        // Still empty when the COMMIT failed, whose reason must be read before the ROLLBACK.
        if (error.empty())
            error = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    if (!moved)
        Fail("The key table cannot be moved to the installation's key range: " + error);
}

KeyRangeUse ReadKeyRangeUse(const std::string& database_file) {
    sqlite3* db = OpenDatabase(database_file, SQLITE_OPEN_READONLY);
    KeyRangeUse use;
    // SQLITE_ERROR: no such table or column, a database of no range; any other failure is the
    // schema's that cannot be read.
    const int found = sqlite3_table_column_metadata(db, "main", "QELKEY_RANGE", "KEY_RANGE",
                                                    nullptr, nullptr, nullptr, nullptr, nullptr);
    if (found != SQLITE_OK && found != SQLITE_ERROR) {
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        Fail("The key table of " + database_file + " cannot be read: " + error);
    }
    const bool kept = found == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    // Without a kept range the first three columns are 0, so Used() returns the plain counter and
    // Left() its negative. Callers must look at range before using either.
    const char* query = kept ? "SELECT r.KEY_RANGE, r.FIRST_KEY, r.LAST_KEY, k.QELKEY FROM "
                               "QELKEY_RANGE r, QELKEY k"
                             : "SELECT 0, 0, 0, QELKEY FROM QELKEY";
    // Only the first row is read; an empty table gives none and ends in the exception below.
    const bool read = sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) == SQLITE_OK &&
                      sqlite3_step(stmt) == SQLITE_ROW;
    if (read) {
        use.range = sqlite3_column_int(stmt, 0);
        use.first = sqlite3_column_int64(stmt, 1);
        use.last = sqlite3_column_int64(stmt, 2);
        use.current = sqlite3_column_int64(stmt, 3);
    }
    // Copied while the connection is open; it is used only when the read failed.
    const std::string error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (!read)
        Fail("The key table of " + database_file + " cannot be read: " + error);
    return use;
}

int GiveCopyItsOwnRange(const std::string& database_file, int range) {
    sqlite3* db = OpenDatabase(database_file, SQLITE_OPEN_READWRITE);
    std::string error;
    int current = 0;
    // A ServerError becomes text here, so that the connection is closed before the failure is
    // thrown at the end. Each later step runs only while error is empty.
    try {
        const platform::dbserver::KeptInstallation kept =
            platform::dbserver::ReadKeptInstallation(db);
        if (!kept.kept)
            error = "The database " + database_file +
                    " keeps no installation (it was made before installations were kept): it "
                    "cannot be told from a copy, and its key range stays.";
        else if (kept.identity == platform::dbserver::DatabaseFileIdentity(database_file))
            error = "The database " + database_file +
                    " is the one its installation was made with, no copy: it keeps its key range.";
    } catch (const ServerError& failure) {
        error = failure.what();
    }
    if (error.empty()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT KEY_RANGE FROM QELKEY_RANGE", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            current = sqlite3_column_int(stmt, 0);
        else
            error = "The key range of " + database_file + " cannot be read: " + sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    // A requested 0 gets past this test, since StartKeyRange keeps only ranges from 1 up, and is
    // replaced by a drawn range below.
    if (error.empty() && range == current)
        error = "The key range " + std::to_string(range) +
                " is the original's: the copy needs another one.";
    if (error.empty()) {
        // If the original has range 7 and none is asked for, drawing goes on until the result is
        // not 7. A source given to SetKeyRangeSource must therefore be able to yield another
        // range.
        while (range == 0 || range == current)
            range = DrawKeyRange();
        CheckKeyRange(range);
        // The counter is set whatever it holds and may move down: a copy standing at 70004321 that
        // gets range 3 goes to 30000000. StartKeyRange, by contrast, only raises it.
        const long long first = range * kKeyRangeSize;
        // The trigger of the original's range would refuse the move past its end: the range's
        // bound is replaced with the new one in the same transaction.
        error = RunTransaction(db, "DROP TRIGGER IF EXISTS QELKEY_RANGE_END;"
                                   "UPDATE QELKEY SET QELKEY = " +
                                       std::to_string(first) +
                                       ";"
                                       "UPDATE QELKEY_RANGE SET KEY_RANGE = " +
                                       std::to_string(range) +
                                       ", FIRST_KEY = " + std::to_string(first) +
                                       ", LAST_KEY = " + std::to_string(first + kKeyRangeSize - 1) +
                                       ";" + RangeEndTrigger(range) +
                                       platform::dbserver::KeepInstallationStatements(
                                           database_file, InstallationFolder(database_file)));
    }
    sqlite3_close(db);
    if (!error.empty())
        Fail(error);
    return range;
}

} // namespace tools
