#include "platform/dbserver/server_procedures.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_cache.h"

#include <map>
#include <mutex>
#include <sqlite3.h>
#include <strings.h>

namespace platform::dbserver {

namespace {

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

struct Registry {
    std::mutex lock; // guards bodies
    std::map<std::string, ProcedureBody, NoCaseLess> bodies;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

} // namespace

void RegisterProcedure(const std::string& name, ProcedureBody body) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.bodies[name] = body;
}

ProcedureBody FindProcedureBody(const std::string& name) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.bodies.find(name);
    return it == registry.bodies.end() ? nullptr : it->second;
}

std::optional<ProcedureDeclaration> ReadProcedureDeclaration(StatementCache& statements,
                                                             const std::string& name) {
    static const char* const kSql =
        "SELECT p.name, a.name, a.ado_type, a.direction, a.size, a.precision, a.scale, "
        "a.optional FROM server_procedures p LEFT JOIN server_procedure_parameters a "
        "ON a.procedure_name = p.name WHERE p.name = ?1 ORDER BY a.ordinal";
    sqlite3* db = statements.db();
    const StatementCache::Lease lease(statements, kSql);
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        throw ServerError(ErrorKind::Other,
                          std::string("The procedure catalogue cannot be read: ") +
                              sqlite3_errmsg(db));
    sqlite3_bind_text(stmt, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
    std::optional<ProcedureDeclaration> declaration;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!declaration) {
            declaration.emplace();
            declaration->name = Text(stmt, 0);
        }
        if (sqlite3_column_type(stmt, 1) == SQLITE_NULL)
            continue; // a procedure without parameters
        ProcedureParameter parameter;
        parameter.name = Text(stmt, 1);
        parameter.ado_type = sqlite3_column_int(stmt, 2);
        parameter.direction = sqlite3_column_int(stmt, 3);
        parameter.size = sqlite3_column_int(stmt, 4);
        parameter.precision = sqlite3_column_int(stmt, 5);
        parameter.scale = sqlite3_column_int(stmt, 6);
        parameter.optional = sqlite3_column_int(stmt, 7) != 0;
        if (parameter.direction == 4)
            declaration->return_value = std::move(parameter);
        else
            declaration->parameters.push_back(std::move(parameter));
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    if (rc != SQLITE_DONE)
        throw ServerError(ErrorKind::Other, "The procedure catalogue cannot be read: " + message);
    return declaration;
}

} // namespace platform::dbserver
