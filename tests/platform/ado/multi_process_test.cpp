#include "ado_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace adotest;

constexpr int kWaitMilliseconds = 60000;

// A child process that runs work with a connection of its own, writes the text work returns to
// the parent and then waits for the parent's word before it ends.
class Child {
public:
    Child(const std::string& connect_string,
          const std::function<std::string(_ConnectionPtr&)>& work) {
        if (pipe(m_to_parent) != 0 || pipe(m_to_child) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            int code = 0;
            try {
                _ConnectionPtr connection = Open(connect_string);
                const std::string report = work(connection) + "\n";
                code = write(m_to_parent[1], report.data(), report.size()) ==
                               static_cast<ssize_t>(report.size())
                           ? 0
                           : 2;
                char go = 0;
                pollfd wait{m_to_child[0], POLLIN, 0};
                if (poll(&wait, 1, kWaitMilliseconds) != 1 || read(m_to_child[0], &go, 1) != 1)
                    code = 3;
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
    }

    // The child's report, or "" when it gave none in time.
    std::string Report() {
        std::string text;
        char c = 0;
        pollfd wait{m_to_parent[0], POLLIN, 0};
        while (poll(&wait, 1, kWaitMilliseconds) == 1 && read(m_to_parent[0], &c, 1) == 1 &&
               c != '\n')
            text += c;
        return text;
    }

    // Lets the child end and returns its exit code (-1 when it had to be killed).
    int Finish() {
        const char go = 1;
        if (write(m_to_child[1], &go, 1) != 1)
            return -1;
        for (int waited = 0; waited < kWaitMilliseconds; waited += 10) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        return -1;
    }

    ~Child() {
        for (int fd : {m_to_parent[0], m_to_parent[1], m_to_child[0], m_to_child[1]})
            close(fd);
    }

private:
    pid_t m_pid = -1;
    int m_to_parent[2] = {-1, -1};
    int m_to_child[2] = {-1, -1};
};

TEST(MultiProcess, ASecondProcessSeesCommittedRowsOnlyAndHasItsOwnSpid) {
    testsupport::TestDatabase db;
    Open(db.ConnectString())->Execute(B("CREATE TABLE T (ID INT)"), nullptr, adCmdText);

    Child child(db.ConnectString(), [](_ConnectionPtr& connection) {
        connection->BeginTrans();
        for (const char* insert :
             {"INSERT INTO T VALUES (1)", "INSERT INTO T VALUES (2)", "INSERT INTO T VALUES (3)"})
            connection->Execute(B(insert), nullptr, adCmdText);
        connection->CommitTrans();
        connection->BeginTrans();
        connection->Execute(B("INSERT INTO T VALUES (4)"), nullptr, adCmdText);
        return Single(connection, "select @@SPID");
    });
    const std::string child_spid = child.Report();
    ASSERT_FALSE(child_spid.empty());

    _ConnectionPtr connection = Open(db.ConnectString());
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM T"), "3");
    EXPECT_NE(Single(connection, "select @@SPID"), child_spid);
    EXPECT_EQ(child.Finish(), 0);
    // The child ended without committing its second transaction.
    EXPECT_EQ(Single(connection, "SELECT COUNT(*) FROM T"), "3");
}

TEST(MultiProcess, SpidsStayUniqueAcrossProcessesAndAreFreedWhenOneEnds) {
    testsupport::TestDatabase db;
    _ConnectionPtr first = Open(db.ConnectString());
    const std::string mine = Single(first, "select @@SPID");

    const std::string connect_string = db.ConnectString();
    _ConnectionPtr second; // in the child: open until the child ends
    Child child(connect_string, [&](_ConnectionPtr& connection) {
        second = Open(connect_string);
        return Single(connection, "select @@SPID") + "," + Single(second, "select @@SPID");
    });
    const std::string theirs = child.Report();
    ASSERT_FALSE(theirs.empty());
    const std::string a = theirs.substr(0, theirs.find(','));
    const std::string b = theirs.substr(theirs.find(',') + 1);
    EXPECT_NE(a, mine);
    EXPECT_NE(b, mine);
    EXPECT_NE(a, b);
    _ConnectionPtr other = Open(db.ConnectString());
    const std::string while_child_lives = Single(other, "select @@SPID");
    EXPECT_NE(while_child_lives, a);
    EXPECT_NE(while_child_lives, b);
    EXPECT_EQ(child.Finish(), 0);

    // The ids of the ended process are free again.
    _ConnectionPtr after = Open(db.ConnectString());
    const std::string reused = Single(after, "select @@SPID");
    EXPECT_TRUE(reused == a || reused == b) << reused;
}

} // namespace
