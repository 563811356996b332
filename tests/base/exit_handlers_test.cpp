#include "base/exit_handlers.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Each handler appends its mark to "exit.txt" when it runs.
void Mark(const std::string& mark) {
    if (FILE* file = std::fopen("exit.txt", "a")) {
        std::fputs(mark.c_str(), file);
        std::fclose(file);
    }
}

template <int N> void Handler() {
    Mark(std::to_string(N) + " ");
}

template <int... N> constexpr auto MakeHandlers(std::integer_sequence<int, N...>) {
    return std::array<void (*)(), sizeof...(N)>{&Handler<N>...};
}
// 129 different functions: one more than the table holds.
constexpr auto kHandlers = MakeHandlers(std::make_integer_sequence<int, 129>{});

// Runs body in a child process that then exits normally; the child's exit code is 0 only when
// every check in body held.
int RunChild(bool (*body)()) {
    const pid_t child = fork();
    if (child == 0)
        std::exit(body() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExitHandlers, RunOnceEachInRegistrationOrderAtExit) {
    const int code = RunChild([] {
        return atexit_register(&Handler<7>) == 0 && atexit_register(&Handler<3>) == 0 &&
               atexit_register(&Handler<7>) == 0 && atexit_register(nullptr) == -1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testsupport::ReadFile("exit.txt"), "7 3 ");
}

TEST(ExitHandlers, TableHoldsOneHundredTwentyEightFunctions) {
    const int code = RunChild([] {
        for (int i = 0; i < 128; ++i)
            if (atexit_register(kHandlers[i]) != 0)
                return false;
        return atexit_register(kHandlers[128]) == 128 && atexit_register(kHandlers[5]) == 0;
    });
    EXPECT_EQ(code, 0);
    std::string want;
    for (int i = 0; i < 128; ++i)
        want += std::to_string(i) + " ";
    EXPECT_EQ(testsupport::ReadFile("exit.txt"), want);
}

TEST(ExitHandlers, RegistrationAfterTheRunArmsTheTableAgain) {
    const int code = RunChild([] {
        // Registered before the table's runner, so it runs after it, during exit.
        std::atexit([] { atexit_register(&Handler<2>); });
        return atexit_register(&Handler<1>) == 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testsupport::ReadFile("exit.txt"), "1 2 ");
}

} // namespace
