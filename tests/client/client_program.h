#pragma once
// Runs the console client program "vantrel" of this build as a user runs it: its arguments, a
// text as standard input (not a terminal), standard output and error caught. The child gets no
// VANTREL_PASSWORD, VANTREL_USER, VANTREL_MODULE or VANTREL_KEYFILE unless the call sets them,
// and the registry store "registry" of the working directory. Beside it: the demo database the
// runs use, a test fixture that makes it, and readers of their output.

#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace clienttest {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ClientCall {
    ClientCall(std::vector<std::string> words, std::string text = "", Environment settings = {})
        : args(std::move(words)), input(std::move(text)), env(std::move(settings)) {}

    std::vector<std::string> args;
    std::string input;
    Environment env;
    std::string program; // another copy of the client program; empty: ClientProgram()
};

struct ClientRun {
    int status = -1; // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// The client program: "client/vantrel" in the build folder above the test program's.
std::string ClientProgram();
// The registry store the runs use.
std::string RegistryFile();
// The argument vector of the words for execv, null-terminated; the words must outlive it.
std::vector<char*> ArgumentVector(std::vector<std::string>& words);
// The settings of a child's environment that every run gets, before the call's own.
void PrepareChildEnvironment(const Environment& env);
ClientRun RunClient(const ClientCall& call);
// RunClient with standard output a pseudo-terminal of the test (its line ends read as "\n").
ClientRun RunClientAtTerminal(const ClientCall& call);
// RunClient in two halves, for a program that runs in the background: its input, output and
// error in files of the tag's own ("<tag>.in", "<tag>.out", "<tag>.err"). StartClient gives the
// child's process id (below 0 when fork failed), WaitClient waits for it to end.
pid_t StartClient(const ClientCall& call, const std::string& tag);
ClientRun WaitClient(pid_t child, const std::string& tag);
// The run's status and output, as a failure message shows them.
std::string Describe(const ClientRun& run);
// The value of the field in the first row of a "vantrel select" listing (tab-separated, a header
// line first), found by the header; "(none)" when the listing has no such field or row cell.
std::string SelectedField(const std::string& listing, const std::string& field);
// The lines of the demonstration's section with that title ("== <title> ==") up to the next
// section; empty when the output has no such section.
std::string DemoSection(const std::string& out, const std::string& title);
// The demo user's password in the demo databases the tests make.
inline constexpr const char* kDemoPassword = "Demo-Pass-1";
// The folder "db" of the working directory, where MakeDemoDatabase makes its database.
std::string DemoDatabaseFolder();
// A new database in DemoDatabaseFolder, with the demo user of that password and the demo
// configuration; an Oracle one when asked.
tools::DatabaseSetupResult MakeDemoDatabase(const std::string& password, bool oracle = false);
// The demo user's call of the client on that database: the installation folder, the user and
// the password read from standard input (the input, then a line end), then the arguments.
ClientCall DemoCall(const std::vector<std::string>& args, const std::string& input,
                    Environment env = {});
// RunClient of the DemoCall.
ClientRun RunAsDemo(const std::vector<std::string>& args, const std::string& input,
                    Environment env = {});
// The key of the element of that name in the folder ELEMENT, as the demo user's "subst" with
// that password gives it (a test failure when the run fails).
std::string DemoElementKey(const std::string& name, const std::string& password);
// The first line of the text substituted on the demo element of that name, as the demo user of
// that password gets it (a test failure when the run fails).
std::string DemoElementText(const std::string& name, const std::string& text,
                            const std::string& password);

// A test on a demo database with the demo password, made anew in DemoDatabaseFolder before each
// test (a fixture that adds steps calls this SetUp first).
class DemoDatabaseTest : public testing::Test {
protected:
    void SetUp() override;
    // The demo user's call: the installation folder, the user, the password on standard input.
    ClientRun AsDemo(const std::vector<std::string>& args, Environment env = {});

    tools::DatabaseSetupResult m_made;
    std::string m_dir; // DemoDatabaseFolder()
};

} // namespace clienttest
