#pragma once
// Two processes of a test meeting in a chosen order, without timing luck: a child forked with a
// Meeting tells the test when it has come to a point (Arrive) and waits there until the test lets
// it go on (Go); the test can wait until another child has either ended or waits for a file's
// lock (/proc/locks tells), so that it knows the order the lock imposes before it lets the first
// child go on.

#include <functional>
#include <sys/types.h>
#include <utility>

namespace testsupport {

class Meeting {
public:
    Meeting(); // before the fork: the pipes both sides use
    ~Meeting();
    Meeting(const Meeting&) = delete;
    Meeting& operator=(const Meeting&) = delete;

    // In the child: tells the test it came, and waits for its Go.
    void Arrive();
    // In the test: waits for the child's Arrive; false when the child ended without arriving.
    bool WaitArrival();
    // In the test: lets the arrived child go on.
    void Go();

private:
    int m_arrived[2];
    int m_go[2];
};

// How a child was found by WaitEndedOrLocked.
enum class ChildState { Ended, WaitsForLock };
// Waits until the child has ended (its exit status then in status, and the child reaped) or
// waits for a file lock (flock or fcntl).
ChildState WaitEndedOrLocked(pid_t child, int& status);

// The meeting of a held child and another: waits for the held child's Arrive, runs other in a
// second child, lets the held one go on once the second has ended or waits for a file's lock, and
// gives both children's exit codes (first the held one's; -1 for one that did not end by itself
// or, for the held one, never arrived).
std::pair<int, int> MeetWhileHeld(Meeting& meeting, pid_t held, const std::function<int()>& other);

// Runs body in a forked child that ends with its answer (its low 8 bits) through _exit, closing
// nothing of the test's process; the child's pid.
pid_t ForkCall(const std::function<int()>& body);

} // namespace testsupport
