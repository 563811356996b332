// The console client's shell lines that run programs and archives, run as a program against a
// fresh database: the archive library found beside the module, real processes, and the answers
// of a client without windows.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientProgramsTest : public clienttest::DemoDatabaseTest {
protected:
    ClientRun Shell(const std::string& line) { return AsDemo({"shell", line}); }
    // The result line of a shell run.
    static std::string Result(const ClientRun& run) {
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("___Shell -> ", 0) == 0)
                return line.substr(9);
        return "(none)";
    }
};

TEST_F(ClientProgramsTest, ZipAndUnzipAFile) {
    std::filesystem::create_directories(m_dir + "/z");
    testsupport::WriteFile(m_dir + "/z/x.txt", "zipped by the client");
    const ClientRun zip = Shell("zip(-o -9 \"z.zip\" -Prefix=z z/x.txt)");
    EXPECT_EQ(Result(zip), "-> 0") << Describe(zip);
    const ClientRun unzip = Shell("unzip(-o z.zip out)");
    EXPECT_EQ(Result(unzip), "-> 0") << Describe(unzip);
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/out/x.txt"), "zipped by the client");
}

TEST_F(ClientProgramsTest, ProgramsAndWhatTheConsoleCannotDo) {
    struct Case {
        const char* line;
        const char* result;
        const char* printed; // what the client showed of the call ("" for nothing to look for)
    };
    const Case kCases[] = {
        {"system(exit 3)", "-> 3", ""},
        {"systemx(/bin/sh -c \"exit 4\")", "-> 4", ""},
        {"sendkey(cls title) abc", "-> 1", "[client] command SENDKEY 'cls' 'title' 0 abc"},
        {"av_view()", "-> -1", ""},
        {"shellexecute(open doc.txt)", "-> 31", "[client] command SHELLEXECUTE 'open' 'doc.txt'"},
        {"ddeexec(s t 1) cmd", "-> -1", "[client] command DDEEXEC_ASYNC 's' 't' cmd"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = Shell(c.line);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(Result(run), c.result) << c.line << "\n" << Describe(run);
        EXPECT_NE(run.err.find(c.printed), std::string::npos) << c.line << "\n" << Describe(run);
    }
}

} // namespace
