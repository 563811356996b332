// The diagnostics utility run as a program against a fresh database: the function tables written
// to a file, the support snapshot leaving one zip and no staging folder, and the interactive
// condition test ending without a terminal.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

class ClientVtlUtilityTest : public clienttest::DemoDatabaseTest {
protected:
    // The editor is never the desktop's in a test.
    ClientRun Call(const std::string& argument) {
        return AsDemo({"call", "___VtlUtility", argument}, {{"VANTREL_EDITOR", "/bin/true"}});
    }
    // The names in the client's working directory (the installation folder) that start with the
    // text.
    static std::vector<std::string> Named(const std::string& start) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(clienttest::DemoDatabaseFolder()))
            if (entry.path().filename().string().rfind(start, 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(ClientVtlUtilityTest, WritePublicWritesTheFunctionTables) {
    const ClientRun run = Call("__WritePublic__ functions.txt");
    EXPECT_NE(run.out.find("___VtlUtility -> 0"), std::string::npos) << Describe(run);
    const std::string tables =
        testsupport::ReadFile(clienttest::DemoDatabaseFolder() + "/functions.txt");
    EXPECT_NE(tables.find("internal functions"), std::string::npos);
    EXPECT_NE(tables.find("___VtlUtility"), std::string::npos);
}

TEST_F(ClientVtlUtilityTest, TheSnapshotLeavesOneZipAndNoStagingFolder) {
    const ClientRun run = Call("__QXVSS__");
    EXPECT_NE(run.out.find("___VtlUtility -> 0"), std::string::npos) << Describe(run);
    const std::vector<std::string> made = Named("QXV5SS_");
    ASSERT_EQ(made.size(), 1u) << Describe(run);
    EXPECT_EQ(fs::path(made[0]).extension(), ".zip");
    EXPECT_TRUE(fs::is_regular_file(clienttest::DemoDatabaseFolder() + "/" + made[0]));
}

TEST_F(ClientVtlUtilityTest, TheConditionTestEndsWithoutATerminal) {
    const ClientRun run = Call("__TestCondition__");
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_NE(run.out.find("___VtlUtility -> 0"), std::string::npos) << Describe(run);
}

} // namespace
