// Pipes between a test and its children, and a look at the file locks they wait for.
#include "support/process_meeting.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

Meeting::Meeting() {
    if (pipe2(m_arrived, O_CLOEXEC) != 0 || pipe2(m_go, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for a meeting");
}

Meeting::~Meeting() {
    for (int fd : {m_arrived[0], m_arrived[1], m_go[0], m_go[1]})
        close(fd);
}

void Meeting::Arrive() {
    const char byte = 'a';
    (void)!write(m_arrived[1], &byte, 1);
    char go = 0;
    while (read(m_go[0], &go, 1) < 0) {
    }
}

bool Meeting::WaitArrival() {
    // The test's own end of the pipe is closed, so an ended child gives the end of the pipe.
    if (m_arrived[1] >= 0) {
        close(m_arrived[1]);
        m_arrived[1] = -1;
    }
    char byte = 0;
    ssize_t got;
    while ((got = read(m_arrived[0], &byte, 1)) < 0) {
    }
    return got == 1;
}

void Meeting::Go() {
    const char byte = 'g';
    (void)!write(m_go[1], &byte, 1);
}

namespace {

// Whether /proc/locks shows the process waiting for a lock ("->" before the lock's kind).
bool WaitsForLock(pid_t child) {
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string pid = std::to_string(child);
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, access, owner;
        if (fields >> number >> arrow >> kind >> advisory >> access >> owner && arrow == "->" &&
            owner == pid)
            return true;
    }
    return false;
}

} // namespace

ChildState WaitEndedOrLocked(pid_t child, int& status) {
    // A state is waited for, not a time: the look is repeated until the child is in one of them.
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child)
            return ChildState::Ended;
        if (WaitsForLock(child))
            return ChildState::WaitsForLock;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// The exit code of an ended child's status, -1 when it did not end by itself.
int CodeOfStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the child: its exit code, -1 when it did not end by itself.
int ExitCodeOf(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child ? CodeOfStatus(status) : -1;
}

} // namespace

std::pair<int, int> MeetWhileHeld(Meeting& meeting, pid_t held, const std::function<int()>& other) {
    if (!meeting.WaitArrival()) {
        ExitCodeOf(held);
        return {-1, -1};
    }
    const pid_t second = ForkCall(other);
    int status = 0;
    const ChildState state = WaitEndedOrLocked(second, status);
    meeting.Go();
    const int heldCode = ExitCodeOf(held);
    return {heldCode, state == ChildState::Ended ? CodeOfStatus(status) : ExitCodeOf(second)};
}

pid_t ForkCall(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body() & 0xff);
    return pid;
}

} // namespace testsupport
