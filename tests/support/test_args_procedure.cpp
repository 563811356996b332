#include "support/test_args_procedure.h"

#include "platform/dbserver/server_procedures.h"

namespace testsupport {

namespace {

int g_result = 0;

int TestArgs(platform::dbserver::ProcedureCall& call) {
    std::string seen;
    for (const platform::dbserver::SqlValue& value : call.values)
        seen += (seen.empty() ? "" : "|") + (value.IsNull() ? std::string("-") : value.AsText());
    TestArgsCalls().push_back(seen);
    return g_result;
}

} // namespace

const char* const kDeclareTestArgs =
    "INSERT INTO server_procedures (name) VALUES ('test_args'); "
    "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
    "direction, size, optional) VALUES ('test_args', 1, '@a', 200, 1, 40, 1); "
    "INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type, "
    "direction, size, optional) VALUES ('test_args', 2, '@b', 3, 1, 0, 1)";

void RegisterTestArgs(int result) {
    g_result = result;
    platform::dbserver::RegisterProcedure("test_args", TestArgs);
}

std::vector<std::string>& TestArgsCalls() {
    static std::vector<std::string> calls;
    return calls;
}

} // namespace testsupport
