// The key procedure qel_generate_qelkey: a return value and one output parameter with the new
// key; keys increase and no two callers get the same one, in one process or in several.
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace servertest;

using KeyProcedureTest = ServerTest;

double NewKey(ServerConnection& connection, const std::string& name) {
    std::vector<SqlValue> values;
    EXPECT_EQ(connection.CallProcedure(connection.FindProcedure(name), values), 0);
    EXPECT_EQ(values.size(), 1u);
    return values.empty() ? -1 : values[0].AsDouble();
}

TEST_F(KeyProcedureTest, KeysIncreaseByOneWithOrWithoutTheOwner) {
    auto connection = Open();
    const ProcedureDeclaration declaration = connection->FindProcedure("qel_generate_qelkey");
    ASSERT_EQ(declaration.parameters.size(), 1u);
    EXPECT_EQ(declaration.parameters[0].direction, 2); // output
    // A new database has handed out the keys of its own rows already.
    const double last = std::stod(Single(*connection, "SELECT QELKEY FROM QELKEY"));
    EXPECT_EQ(NewKey(*connection, "qel_generate_qelkey"), last + 1);
    EXPECT_EQ(NewKey(*connection, "dbo.qel_generate_qelkey"), last + 2);
    EXPECT_EQ(NewKey(*connection, "[dbo].[qel_generate_qelkey]"), last + 3);
    EXPECT_EQ(FailureOf([&] { connection->FindProcedure("sales.qel_generate_qelkey"); }).native(),
              2812);
    // Another connection goes on from the last key.
    auto other = Open();
    EXPECT_EQ(NewKey(*other, "qel_generate_qelkey"), last + 4);

    // Without its one row the key table hands out nothing rather than keys used before.
    Run(*connection, "DELETE FROM QELKEY");
    EXPECT_EQ(FailureOf([&] { NewKey(*connection, "qel_generate_qelkey"); }).kind(),
              ErrorKind::Other);
}

TEST_F(KeyProcedureTest, ProcessesCallingAtOnceNeverGetTheSameKey) {
    constexpr int kProcesses = 4;
    constexpr int kKeys = 50;
    const double last = std::stod(Single(*Open(), "SELECT QELKEY FROM QELKEY"));
    int pipes[kProcesses][2];
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        ASSERT_EQ(pipe(pipes[p]), 0);
        children[p] = fork();
        if (children[p] == 0) {
            int code = 0;
            try {
                ServerConnection connection(Request());
                for (int k = 0; k < kKeys; ++k) {
                    std::vector<SqlValue> values;
                    connection.CallProcedure(connection.FindProcedure("qel_generate_qelkey"),
                                             values);
                    const double key = values[0].AsDouble();
                    if (write(pipes[p][1], &key, sizeof key) != sizeof key)
                        code = 2;
                }
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        close(pipes[p][1]);
    }
    std::set<double> all;
    for (int p = 0; p < kProcesses; ++p) {
        std::vector<double> keys;
        double key = 0;
        while (read(pipes[p][0], &key, sizeof key) == sizeof key)
            keys.push_back(key);
        close(pipes[p][0]);
        int status = 0;
        waitpid(children[p], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << p;
        EXPECT_EQ(keys.size(), static_cast<size_t>(kKeys));
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        all.insert(keys.begin(), keys.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kProcesses * kKeys));
    EXPECT_EQ(*all.begin(), last + 1);
    EXPECT_EQ(*all.rbegin(), last + kProcesses * kKeys);
}

} // namespace
