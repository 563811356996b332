#include "link_fixture.h"

#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"

namespace linktest {

namespace {

constexpr const char* kCheck = "qel_recursive_check521";

std::optional<std::string> g_answer;
platform::dbserver::ProcedureBody g_real = nullptr;

std::string Text(const platform::dbserver::SqlValue& value) {
    return value.IsNull() ? "-" : value.AsText();
}

int Recording(platform::dbserver::ProcedureCall& call) {
    std::string seen;
    for (const platform::dbserver::SqlValue& value : call.values)
        seen += (seen.empty() ? "" : "|") + Text(value);
    CheckDouble::Calls().push_back(seen);
    if (!g_answer)
        throw platform::dbserver::ServerError(platform::dbserver::ErrorKind::Other,
                                              "the check is out of order");
    call.result = platform::dbserver::SqlValue::Text(*g_answer);
    return 0;
}

} // namespace

CheckDouble::CheckDouble(std::optional<std::string> answer) {
    g_answer = std::move(answer);
    g_real = platform::dbserver::FindProcedureBody(kCheck);
    platform::dbserver::RegisterProcedure(kCheck, Recording);
    Calls().clear();
}

CheckDouble::~CheckDouble() {
    platform::dbserver::RegisterProcedure(kCheck, g_real);
}

std::vector<std::string>& CheckDouble::Calls() {
    static std::vector<std::string> calls;
    return calls;
}

} // namespace linktest
