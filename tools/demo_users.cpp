/*
 * Inserts three linked rows, a group, a user and a membership, in one transaction on its own
 * connection. The counter in QELKEY is raised before each insert, which then reads its key from
 * there, so the steps must alternate. The later rows find the earlier ones by GROUPID and USERID,
 * which is why the group comes first and the membership last.
 */
#include "tools/demo_users.h"

#include "platform/dbserver/case_functions.h"
#include "platform/dbserver/server_error.h"

#include <sqlite3.h>
#include <vector>

using namespace platform::dbserver;

namespace tools {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw ServerError(ErrorKind::Other, what + ": " + sqlite3_errmsg(db));
}

// Runs one statement with its text values bound in order.
void Run(sqlite3* db, const char* sql, const std::vector<std::string>& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(db, "The demo user cannot be written");
    int index = 1;
    for (const std::string& value : values)
        sqlite3_bind_text(stmt, index++, value.c_str(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
    // A statement that returns a row counts as failed here, so only statements without results may
    // go through Run.
    const int result = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (result != SQLITE_DONE)
        Fail(db, "The demo user cannot be written");
}

// Counts the key table up by one; the new key is (SELECT QELKEY FROM QELKEY).
constexpr const char* kNextKey = "UPDATE QELKEY SET QELKEY = QELKEY + 1";

} // namespace

void AddDemoUser(const std::string& database_file, const DemoUser& user) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw ServerError(ErrorKind::Other, "The database " + database_file + " cannot be opened.");
    }
    try {
        AttachCaseFunctions(db);
        sqlite3_busy_timeout(db, 5000);
        Run(db, "BEGIN IMMEDIATE", {});
        // With the counter at 10,000,000 the group gets key 10,000,001, the user 10,000,002 and
        // the membership 10,000,003. The inserts select from QELKEY and so rely on it holding
        // exactly one row.
        Run(db, kNextKey, {});
        Run(db,
            "INSERT INTO USER_GROUP (QELKEY, GROUPID, NAME) "
            "SELECT QELKEY, ?, ? FROM QELKEY",
            {user.group_id, user.group_name});
        Run(db, kNextKey, {});
        Run(db,
            "INSERT INTO VTL_USER (QELKEY, USERID, NAME, PASSWORD, ACTIVE_GROUP) "
            "SELECT QELKEY, ?, ?, ?, (SELECT QELKEY FROM USER_GROUP WHERE GROUPID = ?) FROM QELKEY",
            {user.user_id, user.name, user.password_cipher, user.group_id});
        Run(db, kNextKey, {});
        Run(db,
            "INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) "
            "SELECT QELKEY.QELKEY, VTL_USER.QELKEY, USER_GROUP.QELKEY FROM QELKEY, VTL_USER, "
            "USER_GROUP WHERE VTL_USER.USERID = ? AND USER_GROUP.GROUPID = ?",
            {user.user_id, user.group_id});
        Run(db, "COMMIT", {});
    } catch (...) {
        // The exception already carries its message, so ROLLBACK may replace the connection's
        // error. Its result is ignored, since a failed BEGIN leaves nothing to undo.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace tools
