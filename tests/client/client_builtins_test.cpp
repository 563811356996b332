// The console client's "call" of the built-in functions for settings, texts, files and the client
// run as a program against a fresh database: the comparison's result, the file written, the text
// result in the error log, the status line and the printer the terminal cannot set.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientBuiltinsTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientBuiltinsTest, CallsPrintTheirResults) {
    struct Case {
        std::vector<std::string> args;
        std::string out; // the whole standard output
        std::string err; // the client's lines, on standard error
    };
    const Case kCases[] = {
        {{"call", "___Compare", "3;a*c;xabcx"}, "___Compare -> 1\nErrorlevel=1\n", ""},
        {{"call", "___Compare", "2;a*d;xabcx"}, "___Compare -> -1\nErrorlevel=-1\n", ""},
        {{"call", "___Prepare", "- greeting.txt Hello $(USERID)"},
         "___Prepare -> 0\nErrorlevel=0\n",
         ""},
        {{"call", "___ErrLog", "#(Call ___ReturnString hello x)"},
         "___ErrLog -> 0\nErrorlevel=0\n",
         ""},
        {{"call", "___StatusBar", "Ready"},
         "___StatusBar -> 0\nErrorlevel=0\n",
         "[client] status: Ready |  |  | connected\n"},
        {{"call", "___SetPrinter", "lp0"},
         "___SetPrinter -> -1\nErrorlevel=-1\n",
         "[client] cannot set the default printer lp0\n"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = AsDemo(c.args);
        EXPECT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out, c.out) << Describe(run);
        EXPECT_EQ(run.err, c.err) << Describe(run);
    }
    EXPECT_EQ(testsupport::ReadFile(m_dir + "/greeting.txt"), "Hello demo\r\n");
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_NE(log.find(") hello, errno="), std::string::npos) << log;
}

} // namespace
