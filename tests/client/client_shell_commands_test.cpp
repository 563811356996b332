// The shell's file and variable commands run by the console client as a program against a fresh
// database: a line that makes, writes, copies and joins files, a search into variables that a
// further command writes out, and the removal of the folder.
#include "client_program.h"
#include "typed_client.h"

#include "support/temp_dir.h"
#include "support/text_lines.h"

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

// A file name holding line breaks, given to a command that logs it, stays within its log line:
// every line of the error log begins with its time, the breaks written as escapes.
TEST(ClientShellCommands, AFileNameWithLineBreaksForgesNoLogLine) {
    clienttest::MakeDemoDatabase(kDemoPassword);
    const std::string dir = clienttest::DemoDatabaseFolder();
    const std::string forged = "Fri Dec 18 01:00:00 2026 :(99999)forged, errno=0";
    for (const std::string& name : {"no\n" + forged + "\nx", "no\r\n" + forged}) {
        std::filesystem::remove(dir + "/errlog.err");
        const ClientRun run = clienttest::RunAsDemo(
            {"call", "___ShellnoSubst", "cat(c.txt) '" + name + "'"}, kDemoPassword);
        EXPECT_EQ(run.status, 0) << Describe(run);
        const std::string log = testsupport::ReadFile(dir + "/errlog.err");
        EXPECT_NE(log.find("no\\"), std::string::npos) << log;
        for (const std::string& line : testsupport::Lines(log))
            EXPECT_EQ(line.rfind("Fri Dec 18 01:00:00 2026", 0), std::string::npos) << line;
    }
}

// At a terminal "vantrel shell" without a line asks for it with a text prompt of OK and Abbrechen:
// "cancel" or "Abbrechen" typed there cancels, and no line runs; any other line is run.
TEST(ClientShellCommands, TheLineAskedForAtATerminalIsCancelledByItsWord) {
    clienttest::MakeDemoDatabase(kDemoPassword);
    const std::string dir = clienttest::DemoDatabaseFolder();
    struct Case {
        const char* typed;
        bool runs;
    } const kCases[] = {
        {"cancel", false},
        {"Abbrechen", false},
        {"ABBRECHEN ", false},
        {"___ErrLog(typed-line-ran)", true},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove(dir + "/errlog.err");
        const ClientRun run = clienttest::RunAsDemoTyping({"shell"}, {kDemoPassword, c.typed});
        EXPECT_EQ(run.status, 0) << c.typed << "\n" << Describe(run);
        EXPECT_NE(run.err.find("[OK/Abbrechen]"), std::string::npos) << c.typed << "\n"
                                                                     << Describe(run);
        const std::string log = testsupport::ReadFile(dir + "/errlog.err");
        EXPECT_EQ(log.find("typed-line-ran") != std::string::npos, c.runs) << c.typed << "\n"
                                                                           << log;
        EXPECT_EQ(log.find("cancel") == std::string::npos &&
                      log.find("bbrechen") == std::string::npos,
                  true)
            << c.typed << "\n"
            << log;
        EXPECT_EQ(run.out.find("___Shell -> 0\n") != std::string::npos, c.runs) << c.typed << "\n"
                                                                                << Describe(run);
    }
}

} // namespace
