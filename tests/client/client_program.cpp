/*
 * Runs the client as a child process whose standard streams are files, and gives back its exit
 * status and texts. A demo call passes from DemoCall through RunClient to StartClient, which forks
 * in Spawn, and then to WaitClient, which reads the files once the child has ended. The files are
 * named by a tag in the working directory, so runs that overlap need different tags. The registry
 * store and the demo database lie in the working directory too, which ties the runs of a test
 * together.
 */
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace clienttest {

std::string ClientProgram() {
    // Two steps up from the running test program: "/b/tests/t" leads to "/b/client/vantrel",
    // whatever the working directory is.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "client" /
            "vantrel")
        .string();
}

std::string RegistryFile() {
    return (std::filesystem::current_path() / "registry").string();
}

// The pointers lead into the strings themselves, so adding or changing a word afterwards can leave
// them dangling.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// Changes the environment of the calling process, so it belongs in the child after the fork. The
// call's settings come last and win, even over the registry path set here; of two settings with
// one name the later counts.
void PrepareChildEnvironment(const Environment& env) {
    for (const char* name :
         {"VANTREL_PASSWORD", "VANTREL_USER", "VANTREL_MODULE", "VANTREL_KEYFILE"})
        unsetenv(name);
    setenv("VANTREL_REGISTRY", RegistryFile().c_str(), 1);
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
}

namespace {

// Starts the program with its input from "<tag>.in", its error into "<tag>.err" and its output
// into the descriptor, or into "<tag>.out" when that is below 0.
pid_t Spawn(const ClientCall& call, const std::string& tag, int output) {
    // Written before the fork, so the child finds the complete input when it opens the file.
    testsupport::WriteFile(tag + ".in", call.input);
    const std::string program = call.program.empty() ? ClientProgram() : call.program;
    std::vector<std::string> words{program};
    words.insert(words.end(), call.args.begin(), call.args.end());
    std::vector<char*> argv = ArgumentVector(words);

    const pid_t child = fork();
    if (child == 0) {
        PrepareChildEnvironment(call.env);
        const int in = open((tag + ".in").c_str(), O_RDONLY);
        // With a descriptor given, no ".out" file is written by this run.
        const int out =
            output >= 0 ? output : open((tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2 clears close-on-exec on the copy, so a terminal opened with O_CLOEXEC still reaches
        // the program as its standard output. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test program; 127 is also what a shell reports for
        // a command it cannot find.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

} // namespace

pid_t StartClient(const ClientCall& call, const std::string& tag) {
    return Spawn(call, tag, -1);
}

ClientRun WaitClient(pid_t child, const std::string& tag) {
    ClientRun run;
    int status = 0;
    // A failed fork or wait leaves the status at -1, which no ended program can give.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return run;
    // An exit with 3 gives 3, an end by signal 9 gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = testsupport::ReadFile(tag + ".out");
    run.err = testsupport::ReadFile(tag + ".err");
    return run;
}

ClientRun RunClient(const ClientCall& call) {
    // The demonstration loads the .NET runtime and many plug-ins; at its exit under the address
    // sanitizer, the leak checker's own thread tracer crashes now and then ("Tracer caught signal
    // 11") though the run was sound. Its leaks are checked by the tests of its parts.
    if (!call.args.empty() && call.args.front() == "demo") {
        ClientCall demo = call;
        const char* options = std::getenv("ASAN_OPTIONS");
        // Appended last, so it is the value PrepareChildEnvironment leaves in place. The options
        // of the test process are kept in front: "a=1" becomes "a=1:detect_leaks=0".
        demo.env.push_back(
            {"ASAN_OPTIONS", std::string(options != nullptr ? options : "") + ":detect_leaks=0"});
        return WaitClient(StartClient(demo, "client"), "client");
    }
    return WaitClient(StartClient(call, "client"), "client");
}

ClientRun RunClientAtTerminal(const ClientCall& call) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal's side can be opened only after grantpt and unlockpt. A failure up to the
    // opening returns a run with status -1.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return {};
    // Opened before the fork, so that the terminal's side is open from the start to the child's
    // end: the master reads the child's output until then.
    const int terminal = open(ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return {};
    const pid_t child = Spawn(call, "client", terminal);
    // The test's own copy has to go, or the terminal's side would stay open after the child's end
    // and the read loop would never finish.
    close(terminal);
    // Read until the child's side is closed (EIO), so that a long output never blocks it.
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(got));
    close(master);
    // Waits only after the output is drained. The output text it reads from "client.out" does not
    // belong to this run and is replaced below.
    ClientRun run = WaitClient(child, "client");
    // The terminal turns each "\n" into "\r\n"; without the carriage returns the text compares
    // like that of a plain run.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    run.out = shown;
    return run;
}

std::string Describe(const ClientRun& run) {
    return "status " + std::to_string(run.status) + "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

namespace {

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');)
        cells.push_back(cell);
    // getline yields no cell after a closing tab, so an empty last cell is added by hand: "a\t"
    // gives "a" and "". An empty line gives no cells.
    if (!line.empty() && line.back() == '\t')
        cells.emplace_back();
    return cells;
}

} // namespace

std::string SelectedField(const std::string& listing, const std::string& field) {
    std::istringstream lines(listing);
    std::string header;
    std::string row;
    std::getline(lines, header);
    std::getline(lines, row);
    const std::vector<std::string> names = Cells(header);
    const std::vector<std::string> cells = Cells(row);
    const auto found = std::find(names.begin(), names.end(), field);
    // A field missing from the header gets the index one past the last name, which is outside a
    // row as long as the header and so ends as "(none)". An empty cell that exists is returned as
    // "".
    const auto index = static_cast<std::size_t>(found - names.begin());
    return index < cells.size() ? cells[index] : "(none)";
}

std::string DemoSection(const std::string& out, const std::string& title) {
    const size_t start = out.find("== " + title + " ==");
    if (start == std::string::npos)
        return "";
    // The search starts behind the section's own heading. In "== A ==\nx\n== B ==\ny" section A is
    // "== A ==\nx", without the last line end; the last section runs to the end of the output.
    const size_t end = out.find("\n== ", start + 1);
    return out.substr(start, end == std::string::npos ? end : end - start);
}

std::string DemoDatabaseFolder() {
    return (std::filesystem::current_path() / "db").string();
}

tools::DatabaseSetupResult MakeDemoDatabase(const std::string& password, bool oracle) {
    tools::DatabaseSetup setup;
    setup.folder = DemoDatabaseFolder();
    setup.oracle = oracle;
    setup.demo_user = "demo";
    setup.demo_password = password;
    setup.demo_configuration = true;
    return tools::CreateDatabase(setup);
}

ClientCall DemoCall(const std::vector<std::string>& args, const std::string& input,
                    Environment env) {
    // The common options come before the caller's words, because after "call" or "shell" they
    // would be taken as arguments.
    std::vector<std::string> all{"--dir", DemoDatabaseFolder(), "--user", "demo",
                                 "--password-stdin"};
    all.insert(all.end(), args.begin(), args.end());
    return ClientCall(all, input + "\n", std::move(env));
}

ClientRun RunAsDemo(const std::vector<std::string>& args, const std::string& input,
                    Environment env) {
    return RunClient(DemoCall(args, input, std::move(env)));
}

std::string DemoElementKey(const std::string& name, const std::string& password) {
    return DemoElementText(name, "#(QELKEY)", password);
}

std::string DemoElementText(const std::string& name, const std::string& text,
                            const std::string& password) {
    const ClientRun run = RunAsDemo(
        {"subst", "--folder", "ELEMENT", "--where", "NAME = '" + name + "'", text}, password);
    // Not fatal, since ASSERT needs a function without a return value: the caller goes on with
    // whatever the first line was.
    EXPECT_EQ(run.status, 0) << Describe(run);
    return run.out.substr(0, run.out.find('\n'));
}

void DemoDatabaseTest::SetUp() {
    // The result is kept because tests open their own server connection with it.
    m_made = MakeDemoDatabase(kDemoPassword);
    m_dir = DemoDatabaseFolder();
}

ClientRun DemoDatabaseTest::AsDemo(const std::vector<std::string>& args, Environment env) {
    return RunAsDemo(args, kDemoPassword, std::move(env));
}

} // namespace clienttest
