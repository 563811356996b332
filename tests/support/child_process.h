#pragma once
// Test support of the tests with several processes: a child process made by fork. Fork it before
// the test's process opens any database connection or starts a thread.

#include <functional>
#include <string>
#include <sys/types.h>

namespace testsupport {

// A child process made by fork that runs body and ends with its answer through _exit, so that it
// closes nothing of the parent's; it reports through its lines and exit code, never through test
// assertions.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body);
    // Kills a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // In either process: sends a line to the other; receives the next line of the other, or ""
    // when none came within a minute or the other has ended.
    void Send(const std::string& line);
    std::string Receive();

    // In the test's process: the child's exit code once it has ended (-1 when a signal ended it
    // or it did not end within a minute, when it is killed); Kill ends it at once.
    int Wait();
    void Kill();

private:
    pid_t m_pid = -1;
    bool m_child = false;
    int m_to_child[2] = {-1, -1};
    int m_to_parent[2] = {-1, -1};
};

} // namespace testsupport
