// The console client's reasons for what it refuses or cannot do, each from one run of the program
// against a fresh demo database: a new password too long to be stored, a job server whose
// computer name is too long for its claim, an installation folder that does not exist, a folder
// name with more behind it, and the functions that end before they hand the terminal a command
// it cannot carry out.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clienttest::ClientCall;
using clienttest::ClientRun;
using clienttest::DemoCall;
using clienttest::Describe;
using clienttest::kDemoPassword;

class ClientReasonsTest : public clienttest::DemoDatabaseTest {};

TEST_F(ClientReasonsTest, EachRefusalSaysWhy) {
    const std::string password = kDemoPassword;
    const auto newPassword = [&password](size_t length) {
        const std::string typed(length, 'x');
        return password + "\n" + typed + "\n" + typed;
    };
    const std::string tooLong = "vantrel: the new password is refused: a password has at most 31 "
                                "characters; the password is not changed\n";
    struct Case {
        const char* name;
        ClientCall call;
        int status;
        std::string err; // a part of standard error
        std::string out; // a part of standard output
    };
    const Case kCases[] = {
        {"a new password of 32 characters", DemoCall({"passwd"}, newPassword(32)), 10, tooLong, ""},
        {"a new password of 1,024 characters", DemoCall({"passwd"}, newPassword(1024)), 10, tooLong,
         ""},
        {"a computer name too long for the job claim",
         DemoCall(
             {"jobserver", "--until-idle", "1", "--", "-DCOMPUTERNAME=" + std::string(80, 'c')},
             password),
         8, "vantrel: the job server did not start: the job claim " + std::string(80, 'c') + ".",
         ""},
        {"an installation folder that does not exist",
         ClientCall({"--dir", m_dir + "/nosuch", "--user", "demo", "--password-stdin", "login"},
                    password + "\n"),
         3, "vantrel: no database: " + m_dir + "/nosuch is no folder (No such file or directory)\n",
         ""},
        {"a folder name with more behind it",
         DemoCall({"select", "ELEMENT; DROP TABLE ELEMENT", "--limit", "1"}, password), 7,
         "vantrel: no folder ELEMENT; DROP TABLE ELEMENT (", ""},
        {"a copy to the local store without an argument",
         DemoCall({"call", "___CopyFilesToLocal"}, password), 0,
         "[client] cannot copy files to a local store\n", "___CopyFilesToLocal -> -1\n"},
        {"a default printer without an argument", DemoCall({"call", "___SetPrinter"}, password), 0,
         "[client] cannot set the default printer\n", "___SetPrinter -> -1\n"},
    };
    for (const Case& c : kCases) {
        const ClientRun run = clienttest::RunClient(c.call);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << Describe(run);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << "\n" << Describe(run);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.name << "\n" << Describe(run);
    }
    // The cipher was never asked to take the long passwords; the old one stays.
    const std::string log = testsupport::ReadFile(m_dir + "/errlog.err");
    EXPECT_EQ(log.find("Crypting not successfull"), std::string::npos) << log;
    EXPECT_EQ(clienttest::RunAsDemo({"login"}, password).status, 0);
}

} // namespace
