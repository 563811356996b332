// The server's procedures of the configuration table CONFIGURATION2:
// - qel_get_qelkey_for_cfg and qel_get_qelkey_for_configuration (@typeOfElement INT OUTPUT,
//   @retval FLOAT OUTPUT, @parentval FLOAT, @nameval VARCHAR(80), @layerval INT): the key of the
//   row of that parent, name (without regard to case) and profile with @typeOfElement 1, or a new
//   key from qel_generate_qelkey with @typeOfElement 0. Fails when no key can be drawn.
// - qel_purge_vuv (@PATH VARCHAR(255), @PROFILESID VARCHAR(255)): deletes, in each profile of
//   the comma list, the rows of the component named by the path ("/a/b", from below the root)
//   and of everything below it, whichever profile the rows in between belong to. Returns 1 when
//   it deleted rows, else 0.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"

#include <charconv>
#include <set>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr double kRootParent = 0.00001;

// One prepared statement of a procedure body, finalized when it goes.
class Statement {
public:
    Statement(ServerConnection& connection, const char* sql) : m_connection(connection) {
        if (sqlite3_prepare_v2(connection.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            connection.ThrowSqliteError();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, double value) {
        sqlite3_bind_double(m_stmt, index, value);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view text) {
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row; throws the server's error on failure.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_connection.ThrowSqliteError();
        return false;
    }
    double Double(int column) const { return sqlite3_column_double(m_stmt, column); }
    // Ready for the next run with new values.
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    ServerConnection& m_connection;
    sqlite3_stmt* m_stmt = nullptr;
};

// A new key from the database's key procedure qel_generate_qelkey, which must be declared.
SqlValue DrawKey(ProcedureCall& call) {
    const ProcedureBody generate = FindProcedureBody("qel_generate_qelkey");
    if (!generate || !ReadProcedureDeclaration(call.connection.statements(), "qel_generate_qelkey"))
        throw ServerError(ErrorKind::NoObject,
                          "Could not find stored procedure 'qel_generate_qelkey'.", 2812);
    std::vector<SqlValue> values(1);
    ProcedureCall keyCall{call.connection, values};
    generate(keyCall);
    return values[0];
}

int KeyForConfiguration(ProcedureCall& call) {
    std::vector<SqlValue>& values = call.values;
    Statement find(call.connection, "SELECT QELKEY FROM main.CONFIGURATION2 WHERE PARENT = ?1 "
                                    "AND NAME = ?2 COLLATE NOCASE AND PROFILE = ?3 "
                                    "ORDER BY QELKEY LIMIT 1");
    find.Bind(1, values[2].AsDouble()).Bind(2, values[3].AsText()).Bind(3, values[4].AsInt64());
    if (find.Step()) {
        values[0] = SqlValue::Int(1);
        values[1] = SqlValue::Double(find.Double(0));
        return 0;
    }
    const SqlValue key = DrawKey(call);
    values[0] = SqlValue::Int(0);
    values[1] = SqlValue::Double(key.AsDouble());
    return 0;
}

// The profile numbers of a list such as "7,12" (blanks around a number allowed).
std::vector<std::int64_t> ProfileNumbers(std::string_view list) {
    std::vector<std::int64_t> numbers;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            throw ServerError(ErrorKind::Conversion,
                              "Invalid profile number '" + std::string(item) + "' in PROFILESID.");
        numbers.push_back(number);
    }
    return numbers;
}

// The keys of the component rows (of every profile) that the path names; the empty path (or
// "/") names the root.
std::vector<double> ComponentKeys(ServerConnection& connection, std::string_view path) {
    std::vector<double> keys;
    Statement roots(connection, "SELECT QELKEY FROM main.CONFIGURATION2 WHERE PARENT = ?1 "
                                "AND TYPE IN ('C', 'c')");
    roots.Bind(1, kRootParent);
    while (roots.Step())
        keys.push_back(roots.Double(0));
    Statement children(connection, "SELECT QELKEY FROM main.CONFIGURATION2 WHERE PARENT = ?1 "
                                   "AND NAME = ?2 COLLATE NOCASE AND TYPE IN ('C', 'c')");
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    // One level down per name of the path.
    while (!path.empty() && !keys.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        std::vector<double> found;
        for (const double parent : keys) {
            children.Bind(1, parent).Bind(2, name);
            while (children.Step())
                found.push_back(children.Double(0));
            children.Reset();
        }
        keys = std::move(found);
    }
    return keys;
}

int PurgeVuv(ProcedureCall& call) {
    ServerConnection& connection = call.connection;
    const std::vector<std::int64_t> profiles = ProfileNumbers(call.values[1].AsText());
    // Every row below the component, in any profile: rows of one profile may hang below the
    // rows of another.
    std::set<double> subtree;
    std::vector<double> level = ComponentKeys(connection, call.values[0].AsText());
    Statement below(connection, "SELECT QELKEY FROM main.CONFIGURATION2 WHERE PARENT = ?1");
    while (!level.empty()) {
        std::vector<double> next;
        for (const double key : level) {
            if (!subtree.insert(key).second)
                continue;
            below.Bind(1, key);
            while (below.Step())
                next.push_back(below.Double(0));
            below.Reset();
        }
        level = std::move(next);
    }
    Statement remove(connection,
                     "DELETE FROM main.CONFIGURATION2 WHERE QELKEY = ?1 AND PROFILE = ?2");
    bool deleted = false;
    for (const double key : subtree) {
        for (const std::int64_t profile : profiles) {
            remove.Bind(1, key).Bind(2, profile);
            remove.Step();
            deleted = deleted || sqlite3_changes(connection.handle()) > 0;
            remove.Reset();
        }
    }
    return deleted ? 1 : 0;
}

const ProcedureRegistration kKeyForCfg("qel_get_qelkey_for_cfg", KeyForConfiguration);
const ProcedureRegistration kKeyForConfiguration("qel_get_qelkey_for_configuration",
                                                 KeyForConfiguration);
const ProcedureRegistration kPurgeVuv("qel_purge_vuv", PurgeVuv);

} // namespace

} // namespace platform::dbserver
