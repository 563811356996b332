// The console client at a terminal (a pseudo-terminal of the test): the password is read without
// echo, and the echo comes back when the login is done and when Ctrl-C ends the program.
#include "client_program.h"

#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using clienttest::kDemoPassword;

bool EchoOn(int terminal) {
    termios settings = {};
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// Waits until the terminal's echo is off (the client asks for the password): false after a minute.
bool WaitForHiddenInput(int terminal) {
    for (int i = 0; i < 6000; ++i) {
        if (!EchoOn(terminal))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// What the terminal showed: everything its master side can read now.
std::string Shown(int master) {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::string shown;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(master, buffer, sizeof buffer)) > 0)
        shown.append(buffer, static_cast<std::size_t>(got));
    return shown;
}

TEST(ClientTerminalTest, ThePasswordIsReadWithoutEchoAndTheEchoComesBackOnEveryWayOut) {
    tools::DatabaseSetup setup;
    setup.folder = (std::filesystem::current_path() / "db").string();
    setup.demo_user = "demo";
    setup.demo_password = kDemoPassword;
    tools::CreateDatabase(setup);

    struct Case {
        const char* name;
        bool interrupt; // Ctrl-C at the prompt, else the password typed
        int status;
    };
    const Case kCases[] = {
        {"password typed", false, 0},
        {"Ctrl-C at the prompt", true, 128 + SIGINT},
    };
    for (const Case& c : kCases) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string name = ptsname(master);
        const int terminal = open(name.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_TRUE(EchoOn(terminal));

        std::string program = clienttest::ClientProgram();
        std::vector<std::string> words{program, "--dir", setup.folder, "--user", "demo", "login"};
        std::vector<char*> argv = clienttest::ArgumentVector(words);
        const pid_t child = fork();
        if (child == 0) {
            // A session of its own whose controlling terminal is the pseudo-terminal.
            setsid();
            const int in = open(name.c_str(), O_RDWR);
            const int out = open("client.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(127);
            clienttest::PrepareChildEnvironment({});
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        ASSERT_GT(child, 0);
        const bool hidden = WaitForHiddenInput(terminal);
        EXPECT_TRUE(hidden) << c.name << ": the echo is off while the password is asked";
        if (c.interrupt) {
            kill(child, SIGINT);
        } else {
            const std::string line = std::string(kDemoPassword) + "\n";
            EXPECT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        EXPECT_EQ(result, c.status) << c.name;
        EXPECT_TRUE(EchoOn(terminal)) << c.name << ": the echo is back";
        EXPECT_EQ(Shown(master).find(kDemoPassword), std::string::npos)
            << c.name << ": the terminal did not show the password";
        close(terminal);
        close(master);
    }
}

} // namespace
