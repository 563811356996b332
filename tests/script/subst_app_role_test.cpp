// The application role in the normal list: each role's name (its trailing blank kept by an at
// call), nothing without a special role, and the forms that are not the function's call.
#include "script/subst_app_role.h"

#include "script/vtl_db_wd.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(AppRoleCall, NamesTheSessionsRole) {
    setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
    struct Case {
        const char* options;
        const char* role;
    };
    const Case kCases[] = {
        {"", ""},
        {"-office", "office"},
        {"-jobserver", "jobserver"},
        {"-repl", "replicator"},
    };
    for (const Case& c : kCases) {
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetStartOptions(c.options);
        session->InitStartupEnvironment();
        session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
        VTL_DB_WD context;
        context.setCU(session.p);
        SubstFuncList& list = session->GetSubstFuncListNormal();
        const std::string role = c.role;
        const std::string blank = role.empty() ? "" : " ";
        EXPECT_EQ(list.Substitute(&context, "[#(AppRole)][#( appRole :x)]"),
                  "[" + role + "][" + role + "]")
            << c.options;
        EXPECT_EQ(list.Substitute(&context, "[@(AppRole)]"), "[" + role + blank + "]") << c.options;
        // Without a working-data context, or another keyword: the last function removes it.
        EXPECT_EQ(list.Substitute(nullptr, "[#(AppRole)][#(AppRoles)]"), "[][]") << c.options;
        EXPECT_EQ(list.Substitute(&context, "# (AppRole)"), "# (AppRole)") << c.options;
    }
}

} // namespace
