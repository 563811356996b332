#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int RunUnprivileged(const std::function<int()>& body, const std::vector<gid_t>& groups) {
    int channel[2];
    if (pipe(channel) != 0)
        return INT_MIN;
    const pid_t pid = fork();
    if (pid < 0)
        return INT_MIN;
    if (pid == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setgroups(groups.size(), groups.data()) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0))
            _exit(1);
        const int result = body();
        const bool sent = write(channel[1], &result, sizeof result) == sizeof result;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    int result = INT_MIN;
    if (read(channel[0], &result, sizeof result) != sizeof result)
        result = INT_MIN;
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : INT_MIN;
}

} // namespace testsupport
