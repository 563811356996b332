/*
 * Joins a forked child to its parent by two pipes, one for each direction, and passes lines ended
 * by a newline between them. Both processes run the same Send and Receive, which choose their pipe
 * end by m_child. Wait and Kill collect the ended child and set m_pid to -1, so that later calls
 * and the destructor leave that process id alone.
 */
#include "support/child_process.h"

#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr int kWaitMilliseconds = 60000;

} // namespace

ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body) {
    if (pipe(m_to_child) != 0 || pipe(m_to_parent) != 0)
        throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        m_child = true;
        // Each process closes the ends the other one uses; a write end kept open here would hide
        // the end of the pipe from this process's own reads.
        close(m_to_child[1]);
        close(m_to_parent[0]);
        int code = 100;
        try {
            code = body(*this);
        } catch (...) {
        }
        _exit(code);
    }
    close(m_to_child[0]);
    close(m_to_parent[1]);
}

ChildProcess::~ChildProcess() {
    if (!m_child && m_pid > 0)
        Kill();
    close(m_to_child[1]);
    close(m_to_parent[0]);
}

void ChildProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    const int fd = m_child ? m_to_parent[1] : m_to_child[1];
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

std::string ChildProcess::Receive() {
    const int fd = m_child ? m_to_child[0] : m_to_parent[0];
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, kWaitMilliseconds) == 1 && read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return "";
}

int ChildProcess::Wait() {
    // One look every 5 ms, so 60000 ms allow 12000 looks before the child is killed.
    for (int waited = 0; m_pid > 0 && waited < kWaitMilliseconds; waited += 5) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(5000);
    }
    Kill();
    return -1;
}

void ChildProcess::Kill() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace testsupport
