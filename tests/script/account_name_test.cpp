/*
 * Compares getaccountname with what the system reports: its two texts must equal the password
 * entry's name and the host name, and must stay untouched when the effective user has no entry.
 * The failing case runs in a forked child.
 */
#include "script/account_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(AccountName, IsTheEffectiveUsersAccountOnThisComputer) {
    std::string user = "before";
    std::string domain = "before";
    ASSERT_EQ(getaccountname(user, domain), 0);
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(user, entry->pw_name);
    // One byte is held back from gethostname, so the zero-filled array ends in a null even if the
    // name is cut.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(domain, host);
}

TEST(AccountName, FailsWithoutAnAccountEntryAndLeavesTheTexts) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a user id without an account";
    const uid_t unknown = 54321;
    if (getpwuid(unknown) != nullptr)
        GTEST_SKIP() << "the test's user id has an account here";
    // setresuid gives up root for good, so a child does it and the test process keeps its rights.
    const pid_t pid = fork();
    if (pid == 0) {
        if (setresuid(unknown, unknown, unknown) != 0)
            _exit(2);
        std::string user = "u";
        std::string domain = "d";
        const int result = getaccountname(user, domain);
        // Exit codes carry the verdict to the parent: 0 passed, 1 wrong result or changed text, 2
        // user id not switched.
        _exit(result == -1 && user == "u" && domain == "d" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
