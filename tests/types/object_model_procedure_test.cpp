#include "types/object_model.h"

#include "session/login_on_database.h"
#include "types/proc_module.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ObjectModelProcedureTest = logintest::LoginOnDatabase;

// A procedure's call statement of a name that is no procedure of its module goes through the
// session's object model.
TEST_F(ObjectModelProcedureTest, CallStatementsReachTheBuiltInFunctions) {
    const CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    ASSERT_EQ(Login(*session, m_made.demo_user, m_made.demo_password), S_OK);
    proctest::ProcModule module;
    module.session = session;
    module.context.setCU(session.p);

    struct Case {
        const char* procedure;
        const char* call;
        int want;
    };
    const Case kCases[] = {
        {"P1", "___Return_1", 1},
        {"P0", "___Return_0", 0},
        {"PU", "NoSuchFunction", 99},
    };
    for (const Case& c : kCases) {
        module.Procedure(c.procedure, {proctest::S::call(c.call)});
        EXPECT_EQ(module.Run(c.procedure), c.want) << c.call;
    }
}

} // namespace
