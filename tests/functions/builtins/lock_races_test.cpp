// Two lock calls on one record at once, on two threads of one process and in two processes on one
// database file, on both personalities. The installation's hooks hold each call after it read the
// record and before it writes, until both have read: one lock stands and the other caller is told
// so; an unlock and a force-unlock both answer 0, and "PostForceUnLock" runs only when the
// force-unlock's own write released the lock, whichever write comes first.
#include "lock_funcs_support.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <string>
#include <thread>

namespace {

using locktest::kLocked;
using locktest::kUnlocked;
using testsupport::ChildProcess;

constexpr int kDocument = 1;

class LockRaces : public locktest::LockFuncsOnDatabase {
protected:
    // The call of one session on the document: its result and the hooks it called. The hook of
    // the call waits for held, then for release.
    struct Call {
        std::string user;
        const char* function;
        const char* hook;
    };
    int RunCall(CVANTRELUser& session, const Call& call, const std::function<int()>& held,
                locktest::HookCalls& calls) {
        if (!locktest::AddHook(session, call.hook, held, calls) ||
            !locktest::AddHook(
                session, "PostForceUnLock", [] { return 0; }, calls))
            return -100;
        const std::unique_ptr<VTL_DB_WD> context = ContextOn(session, kDocument);
        return session.CallInternalFunction(context.get(), call.function, nullptr, nullptr);
    }

    // A child process that, after "go", logs the call's user in and makes the call; its hook says
    // "read" and waits for "write". It reports "<result> <hooks called>".
    std::unique_ptr<ChildProcess> Child(const Call& call) {
        return std::make_unique<ChildProcess>([this, call](ChildProcess& self) {
            if (self.Receive() != "go")
                return 10;
            CComPtr<CVANTRELUser> session = LoggedIn(call.user, "GL");
            if (session == nullptr || !locktest::DefineForceUnLockMember("1 == 1"))
                return 11;
            locktest::HookCalls calls;
            const int result = RunCall(
                *session, call,
                [&self] {
                    self.Send("read");
                    return self.Receive() == "write" ? 0 : 2;
                },
                calls);
            self.Send(std::to_string(result) + " " + calls.Text());
            return 0;
        });
    }

    // The unlock of "demo" (call 0) and the force-unlock of "other" (call 1) in two processes,
    // both held after their read; the call first writes first.
    void UnlockAndForceUnlockInTwoProcesses(int first) {
        const Call calls[] = {{"demo", "___UnLock", "PreUnLock"},
                              {"other", "___ForceUnLock", "PostForceUnLockApplInstalled"}};
        // Forked before the test's process opens a connection.
        std::unique_ptr<ChildProcess> children[] = {Child(calls[0]), Child(calls[1])};
        AddOtherUser();
        Document(kDocument, "'demo'", std::to_string(kLocked));
        for (auto& child : children)
            child->Send("go");
        for (auto& child : children)
            ASSERT_EQ(child->Receive(), "read");
        children[first]->Send("write");
        const std::string firstReport = children[first]->Receive();
        children[1 - first]->Send("write");
        const std::string secondReport = children[1 - first]->Receive();
        for (auto& child : children)
            EXPECT_EQ(child->Wait(), 0);
        EXPECT_EQ(first == 0 ? firstReport : secondReport, "0 PreUnLock()");
        EXPECT_EQ(first == 1 ? firstReport : secondReport,
                  first == 1 ? "0 PostForceUnLockApplInstalled() PostForceUnLock()"
                             : "0 PostForceUnLockApplInstalled()");
        EXPECT_EQ(Row(kDocument), "demo," + std::to_string(kUnlocked));
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, LockRaces, testing::Bool(), locktest::PersonalityName);

TEST_P(LockRaces, TwoUsersLockOneRecordOnTwoThreads) {
    AddOtherUser();
    Document(kDocument, "'nobody'", std::to_string(kUnlocked));
    const Call calls[] = {{"demo", "___Lock", "PreLock"}, {"other", "___Lock", "PreLock"}};
    CComPtr<CVANTRELUser> sessions[] = {SessionAs("demo", "GL"), SessionAs("other", "GL")};
    ASSERT_TRUE(sessions[0] && sessions[1]);
    std::latch bothRead(2);
    int results[2] = {-100, -100};
    locktest::HookCalls hooks[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread([&, i] {
            results[i] = RunCall(
                *sessions[i], calls[i],
                [&bothRead] {
                    bothRead.arrive_and_wait();
                    return 0;
                },
                hooks[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(results[0] + results[1], 1) << results[0] << " " << results[1];
    EXPECT_TRUE(results[0] == 0 || results[1] == 0);
    EXPECT_EQ(Row(kDocument), (results[0] == 0 ? "demo," : "other,") + std::to_string(kLocked));
}

TEST_P(LockRaces, TwoUsersLockOneRecordInTwoProcesses) {
    const Call calls[] = {{"demo", "___Lock", "PreLock"}, {"other", "___Lock", "PreLock"}};
    // Forked before the test's process opens a connection.
    std::unique_ptr<ChildProcess> children[] = {Child(calls[0]), Child(calls[1])};
    AddOtherUser();
    Document(kDocument, "'nobody'", std::to_string(kUnlocked));
    for (auto& child : children)
        child->Send("go");
    for (auto& child : children)
        ASSERT_EQ(child->Receive(), "read");
    for (auto& child : children)
        child->Send("write");
    std::string reports[2];
    for (int i = 0; i < 2; ++i)
        reports[i] = children[i]->Receive();
    for (auto& child : children)
        EXPECT_EQ(child->Wait(), 0);
    const bool demoWon = reports[0] == "0 PreLock()";
    EXPECT_EQ(reports[demoWon ? 1 : 0], "1 PreLock()") << reports[0] << " / " << reports[1];
    EXPECT_TRUE(demoWon || reports[1] == "0 PreLock()") << reports[0] << " / " << reports[1];
    EXPECT_EQ(Row(kDocument), (demoWon ? "demo," : "other,") + std::to_string(kLocked));
}

// The unlock of the holder and the force-unlock of another user, each held after its read; the
// one released first writes first.
TEST_P(LockRaces, AnUnlockAndAForceUnlockOnTwoThreads) {
    AddOtherUser();
    const Call calls[] = {{"demo", "___UnLock", "PreUnLock"},
                          {"other", "___ForceUnLock", "PostForceUnLockApplInstalled"}};
    ASSERT_TRUE(locktest::DefineForceUnLockMember("1 == 1"));
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first == 0 ? "the unlock writes first" : "the force-unlock writes first");
        const int key = kDocument;
        Run("DELETE FROM DEMO_DOCUMENT");
        Document(key, "'demo'", std::to_string(kLocked));
        CComPtr<CVANTRELUser> sessions[] = {SessionAs("demo", "GL"), SessionAs("other", "GL")};
        ASSERT_TRUE(sessions[0] && sessions[1]);
        std::latch bothRead(2);
        std::promise<void> release[2];
        std::shared_future<void> released[] = {release[0].get_future().share(),
                                               release[1].get_future().share()};
        int results[2] = {-100, -100};
        locktest::HookCalls hooks[2];
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                results[i] = RunCall(
                    *sessions[i], calls[i],
                    [&bothRead, done = released[i]] {
                        bothRead.arrive_and_wait();
                        done.wait();
                        return 0;
                    },
                    hooks[i]);
            });
        release[first].set_value();
        threads[first].join();
        release[1 - first].set_value();
        threads[1 - first].join();
        EXPECT_EQ(results[0], 0);
        EXPECT_EQ(results[1], 0);
        EXPECT_EQ(Row(key), "demo," + std::to_string(kUnlocked));
        EXPECT_EQ(hooks[1].Text(), first == 1 ? "PostForceUnLockApplInstalled() PostForceUnLock()"
                                              : "PostForceUnLockApplInstalled()");
    }
}

TEST_P(LockRaces, AnUnlockWritingFirstAndAForceUnlockInTwoProcesses) {
    UnlockAndForceUnlockInTwoProcesses(0);
}

TEST_P(LockRaces, AForceUnlockWritingFirstAndAnUnlockInTwoProcesses) {
    UnlockAndForceUnlockInTwoProcesses(1);
}

} // namespace
