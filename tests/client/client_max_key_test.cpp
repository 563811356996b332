// The console client substituting the highest key of a folder's field after a login on a fresh
// database: the event log's highest LOG_SOURCE, computed by the database's stored function.
#include "client_program.h"

#include <gtest/gtest.h>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;

TEST(ClientMaxKey, TheHighestSourceOfTheEventLog) {
    clienttest::MakeDemoDatabase(kDemoPassword);
    const std::vector<std::string> args = {"subst", "--folder", "VTL_LOG",
                                           "#(GetMaxKey LOG_SOURCE = VTL)"};
    // The run's own login is logged; once a session has ended, its logout is the highest.
    for (const char* want : {"VTL_LOGIN\n", "VTL_LOGOUT\n"}) {
        const clienttest::ClientRun run = clienttest::RunAsDemo(args, kDemoPassword);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, want) << Describe(run);
    }
}

} // namespace
