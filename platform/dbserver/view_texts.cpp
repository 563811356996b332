#include "platform/dbserver/view_texts.h"

#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/server_error.h"

#include <sqlite3.h>
#include <string_view>

namespace platform::dbserver {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            Fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }

    void Text(int index, std::string_view text) {
        sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void Int(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    void Run() {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            Fail();
        sqlite3_reset(m_stmt);
    }

private:
    [[noreturn]] void Fail() {
        throw ServerError(ErrorKind::Other,
                          std::string("The view text cannot be kept: ") + sqlite3_errmsg(m_db));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

void KeepViewText(sqlite3* db, const std::string& view, const std::string& text) {
    Statement forget(db, "DELETE FROM main.server_view_texts WHERE view_name = ?1");
    forget.Text(1, view);
    forget.Run();
    Statement insert(db, "INSERT INTO main.server_view_texts (view_name, colid, ctext) "
                         "VALUES (?1, ?2, ?3)");
    std::string_view rest = text;
    for (int colid = 1; !rest.empty(); ++colid) {
        const size_t bytes = BytesOfCharacters(rest, kViewTextPiece);
        insert.Text(1, view);
        insert.Int(2, colid);
        insert.Text(3, rest.substr(0, bytes));
        insert.Run();
        rest.remove_prefix(bytes);
    }
}

} // namespace platform::dbserver
