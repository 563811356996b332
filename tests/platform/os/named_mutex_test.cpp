// The named mutex by which a program announces that it runs: one holder keeps the name against
// other handles of this process and against other processes; closing the handle, or the end of
// the holder's process, gives it back.
#include "platform/os/named_mutex.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using platform::os::NamedMutex;
using testsupport::ChildProcess;

// A name of this test process alone.
std::string TestName(const char* what) {
    return std::string("NamedMutexTest:{") + what + "}/" + std::to_string(getpid());
}

NamedMutex::Created Outcome(const std::string& name) {
    NamedMutex::Created how = NamedMutex::Created::kHeld;
    const std::unique_ptr<NamedMutex> handle = NamedMutex::Create(name, how);
    EXPECT_EQ(handle != nullptr, how == NamedMutex::Created::kHeld);
    return how;
}

TEST(NamedMutex, OneHandleOfThisProcessKeepsTheName) {
    const std::string name = TestName("one");
    NamedMutex::Created how;
    std::unique_ptr<NamedMutex> first = NamedMutex::Create(name, how);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(how, NamedMutex::Created::kHeld);
    EXPECT_EQ(Outcome(name), NamedMutex::Created::kAlreadyExists);
    EXPECT_EQ(Outcome(TestName("other")), NamedMutex::Created::kHeld);
    first.reset();
    EXPECT_EQ(Outcome(name), NamedMutex::Created::kHeld);
    EXPECT_EQ(Outcome(name), NamedMutex::Created::kHeld) << "given back again";
}

TEST(NamedMutex, AnotherProcessHoldsTheNameUntilItCloses) {
    const std::string name = TestName("process");
    const auto holder = [&name](ChildProcess& self) {
        NamedMutex::Created how;
        std::unique_ptr<NamedMutex> held = NamedMutex::Create(name, how);
        self.Send(held ? "held" : "refused");
        const std::string order = self.Receive();
        if (order == "close")
            held.reset();
        self.Send("closed");
        // "die": the process ends with the handle still open.
        return self.Receive() == "end" ? 0 : 1;
    };
    for (const char* order : {"close", "die"}) {
        SCOPED_TRACE(order);
        ChildProcess child(holder);
        ASSERT_EQ(child.Receive(), "held");
        EXPECT_EQ(Outcome(name), NamedMutex::Created::kAlreadyExists);
        child.Send(order);
        ASSERT_EQ(child.Receive(), "closed");
        if (std::string(order) == "close") {
            EXPECT_EQ(Outcome(name), NamedMutex::Created::kHeld);
            child.Send("end");
            EXPECT_EQ(child.Wait(), 0);
        } else {
            EXPECT_EQ(Outcome(name), NamedMutex::Created::kAlreadyExists);
            child.Kill();
            EXPECT_EQ(Outcome(name), NamedMutex::Created::kHeld);
        }
    }
}

TEST(NamedMutex, NamesThatCannotBeUsed) {
    EXPECT_EQ(Outcome(""), NamedMutex::Created::kFailed);
    EXPECT_EQ(Outcome(std::string(300, 'n')), NamedMutex::Created::kFailed);
    EXPECT_EQ(Outcome("with/slash%percent"), NamedMutex::Created::kHeld);
}

} // namespace
