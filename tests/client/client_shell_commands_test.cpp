// The shell's file and variable commands run by the console client as a program against a fresh
// database: a line that makes, writes, copies and joins files, a search into variables that a
// further command writes out, and the removal of the folder.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;
using clienttest::kDemoPassword;

TEST(ClientShellCommands, MakeWriteFindAndRemoveFiles) {
    clienttest::MakeDemoDatabase(kDemoPassword);
    // The client works in the installation folder.
    const std::string dir = clienttest::DemoDatabaseFolder();
    const auto run = [](const std::vector<std::string>& args) {
        return clienttest::RunAsDemo(args, kDemoPassword);
    };

    const ClientRun write = run({"shell", "md(w/); wr(w/a.txt) alpha; wr(w/a.txt:a) beta; "
                                          "cp(w/a.txt w/b.txt); cat(w/c.txt) w/a.txt w/b.txt"});
    EXPECT_EQ(write.status, 0) << Describe(write);
    EXPECT_EQ(write.out, "___Shell -> 0\nErrorlevel=0\n") << Describe(write);
    EXPECT_EQ(testsupport::ReadFile(dir + "/w/c.txt"), "alpha\r\nbeta\r\nalpha\r\nbeta\r\n");

    const ClientRun find = run({"call", "___ShellnoSubst",
                                "find(w/c.txt beta L); ___xExecute(wr(w/found.txt) $(L0) $(L1))"});
    EXPECT_EQ(find.status, 0) << Describe(find);
    EXPECT_EQ(testsupport::ReadFile(dir + "/w/found.txt"), "2 beta\r\n");

    const ClientRun remove = run({"shell", "rmdir(-s w)"});
    EXPECT_EQ(remove.status, 0) << Describe(remove);
    EXPECT_EQ(remove.out, "___Shell -> 0\nErrorlevel=0\n") << Describe(remove);
    EXPECT_FALSE(std::filesystem::exists(dir + "/w"));
}

} // namespace
