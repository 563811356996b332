#include "platform/dbserver/server_logins.h"

#include "platform/dbserver/login_cache.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <atomic>
#include <string_view>
#include <utility>

namespace platform::dbserver {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Stored with each login, so a later change of the default keeps older logins valid.
constexpr int kIterations = 10000;

std::string Hash(const std::string& password, std::string_view salt, int iterations) {
    std::string hash(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw ServerError(ErrorKind::Other, "The password hash cannot be computed.");
    return hash;
}

[[noreturn]] void ThrowDatabase(sqlite3* db, const char* what) {
    throw ServerError(ErrorKind::Other, std::string("The server logins cannot be ") + what + ": " +
                                            sqlite3_errmsg(db));
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql, const char* what) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            ThrowDatabase(db, what);
    }
    ~Statement() { sqlite3_finalize(stmt); }
};

// The column's bytes, valid until the statement moves on.
std::string_view ColumnBytes(sqlite3_stmt* stmt, int column) {
    const void* data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
                : std::string_view();
}

std::atomic<unsigned long> g_login_changes{0};

} // namespace

unsigned long LoginChanges() {
    return g_login_changes.load(std::memory_order_acquire);
}

void SetLoginPassword(sqlite3* db, const std::string& login, const std::string& password) {
    // Counted before the change: a check that overlaps it is made again at the next reuse.
    g_login_changes.fetch_add(1, std::memory_order_acq_rel);
    std::string salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw ServerError(ErrorKind::Other, "No random bytes for the password salt.");
    const std::string hash = Hash(password, salt, kIterations);
    Statement s(db,
                "INSERT INTO server_logins (name, salt, iterations, hash) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (name) DO UPDATE SET salt = ?2, iterations = ?3, hash = ?4",
                "written");
    sqlite3_bind_text(s.stmt, 1, login.data(), static_cast<int>(login.size()), SQLITE_STATIC);
    sqlite3_bind_blob(s.stmt, 2, salt.data(), kSaltBytes, SQLITE_STATIC);
    sqlite3_bind_int(s.stmt, 3, kIterations);
    sqlite3_bind_blob(s.stmt, 4, hash.data(), kHashBytes, SQLITE_STATIC);
    if (sqlite3_step(s.stmt) != SQLITE_DONE)
        ThrowDatabase(db, "written");
}

bool CheckLogin(StatementCache& statements, const std::string& login, const std::string& password,
                std::string* verifier) {
    sqlite3* db = statements.db();
    const StatementCache::Lease lease(
        statements, "SELECT name, salt, iterations, hash FROM server_logins WHERE name = ?1");
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        ThrowDatabase(db, "read");
    sqlite3_bind_text(stmt, 1, login.data(), static_cast<int>(login.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        ThrowDatabase(db, "read");
    const std::string_view salt = ColumnBytes(stmt, 1);
    const int iterations = sqlite3_column_int(stmt, 2);
    const std::string_view stored = ColumnBytes(stmt, 3);
    if (iterations <= 0 || stored.size() != kHashBytes)
        return false;
    const char* file = sqlite3_db_filename(db, "main");
    std::string stored_verifier =
        LoginVerifier(file ? file : "", ColumnBytes(stmt, 0), salt, iterations, stored);
    if (!IsVerifiedLogin(stored_verifier, password)) {
        const std::string hash = Hash(password, salt, iterations);
        if (CRYPTO_memcmp(hash.data(), stored.data(), kHashBytes) != 0)
            return false;
        RememberVerifiedLogin(stored_verifier, password);
    }
    if (verifier != nullptr)
        *verifier = std::move(stored_verifier);
    return true;
}

} // namespace platform::dbserver
