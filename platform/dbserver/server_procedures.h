#pragma once
// Server-side procedures: their C++ bodies, registered process-wide by name, and their
// declarations in a database's catalogue (tables server_procedures and
// server_procedure_parameters, written by the schema files). A procedure exists in a database
// only when the database declares it; a function declares its return value at ordinal 0 with
// direction 4. The registry is guarded by its own mutex; a body runs on the thread of the
// connection that calls it.

#include "platform/dbserver/sql_value.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::dbserver {

class ServerConnection;
class StatementCache;

struct ProcedureParameter {
    std::string name;  // with its "@"
    int ado_type = 0;  // the ADO data type the provider reports for it
    int direction = 1; // 1 input, 2 output, 3 input and output
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool optional = false; // may be left out of a call; it is NULL then
};

struct ProcedureDeclaration {
    std::string name;
    std::vector<ProcedureParameter> parameters;
    // A function's return value; a procedure has none and returns an integer status.
    std::optional<ProcedureParameter> return_value;
};

// What a body gets: the connection it runs on and one value per declared parameter, in the
// order of the declaration; the body writes its outputs there.
struct ProcedureCall {
    ServerConnection& connection;
    std::vector<SqlValue>& values;
    SqlValue result = SqlValue(); // a function's return value, set by its body
};

// Returns the procedure's return value; throws ServerError to fail the call.
using ProcedureBody = int (*)(ProcedureCall& call);

// Registers (or replaces) the body of a procedure; the name's case is ignored. A body registered
// as "<personality name>:<procedure>" (such as "Oracle:qel_part_sumstl") serves that
// personality's connections and wins there over one registered under the plain name.
void RegisterProcedure(const std::string& name, ProcedureBody body);
// The body registered for the name, or null.
ProcedureBody FindProcedureBody(const std::string& name);

// Registers a body while the library loads: one static object per procedure.
struct ProcedureRegistration {
    ProcedureRegistration(const char* name, ProcedureBody body) { RegisterProcedure(name, body); }
};

// The declaration of the procedure in the database's catalogue (case ignored), or none.
// Throws ServerError when the catalogue cannot be read.
std::optional<ProcedureDeclaration> ReadProcedureDeclaration(StatementCache& statements,
                                                             const std::string& name);

} // namespace platform::dbserver
