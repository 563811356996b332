#include "typed_client.h"

#include "support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace clienttest {

namespace {

// Waits until the terminal's echo is off (the client asks for the password): false after a minute.
bool WaitForHiddenInput(int terminal) {
    for (int i = 0; i < 6000; ++i) {
        termios settings = {};
        if (tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

ClientRun RunAsDemoTyping(const std::vector<std::string>& args,
                          const std::vector<std::string>& lines) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return {};
    const std::string name = ptsname(master);
    const int terminal = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return {};
    std::vector<std::string> words{ClientProgram(), "--dir", DemoDatabaseFolder(), "--user",
                                   "demo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = ArgumentVector(words);
    const pid_t child = fork();
    if (child == 0) {
        PrepareChildEnvironment({});
        const int in = open(name.c_str(), O_RDWR | O_NOCTTY);
        const int out = open("client.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open("client.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        execv(words[0].c_str(), argv.data());
        _exit(127);
    }
    // Typed only once the echo is off: the client's switch to hidden input drops what came before.
    // A client that never asks is not left waiting for input.
    std::string typed;
    for (const std::string& line : lines)
        typed += line + "\n";
    typed += '\x04';
    if (child > 0 && (!WaitForHiddenInput(terminal) || write(master, typed.data(), typed.size()) !=
                                                           static_cast<ssize_t>(typed.size())))
        kill(child, SIGKILL);
    const ClientRun run = WaitClient(child, "client");
    close(terminal);
    close(master);
    return run;
}

} // namespace clienttest
