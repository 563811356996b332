// Links made at once by two sessions on one database, in two threads and in two processes: one
// links X under Y while the other links Y under X, for several pairs. The link lock lets only
// one of each pair in; the other's check then sees that link and answers 6.
#include "jobs/link_element.h"

#include "link_fixture.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using linktest::PersonalityLinks;

constexpr int kPairs = 12;
constexpr int kFirstKey = 9001;

class LinkRaces : public PersonalityLinks {
protected:
    void SetUp() override {
        PersonalityLinks::SetUp();
        AddRelationship("R.SELF", "DEMO.ITEM", "DEMO.ITEM", "CHILD_QELKEY", "PARENT_QELKEY");
        for (int i = 0; i < 2 * kPairs; ++i)
            AddElement(kFirstKey + i, "DEMO.ITEM");
    }
    // The results of linking the pairs in the session, X under Y (upward) or Y under X, as
    // digits.
    static std::string LinkPairs(CVANTRELUser& session, bool upward) {
        std::string results;
        LinkElement& links = session.GetLinkElement();
        for (int pair = 0; pair < kPairs; ++pair) {
            const int x = kFirstKey + 2 * pair;
            const CComPtr<IRecordBuffer> first = ElementOf(session, upward ? x : x + 1);
            const CComPtr<IRecordBuffer> second = ElementOf(session, upward ? x + 1 : x);
            results += std::to_string(links.Link(first, second, {}));
        }
        return results;
    }
    static CComPtr<IRecordBuffer> ElementOf(CVANTRELUser& session, int key) {
        CComPtr<IVantrelFolder> folder;
        CComPtr<IVantrelSelection> selection;
        CComPtr<IRecordBuffer> record;
        if (FAILED(session.GetFolder(CComBSTR(u"ELEMENT"), &folder)) ||
            FAILED(folder->CreateSelection(&selection)) ||
            FAILED(selection->And(linktest::B("QELKEY = " + std::to_string(key)))) ||
            FAILED(selection->DoUpdate()))
            return nullptr;
        (void)selection->GetRecordAt(0, &record); // null when no element has the key
        return record;
    }
    // Each pair linked once, whichever way, and the other call refused as a cycle.
    void ExpectOneLinkPerPair(const std::string& upward, const std::string& downward) {
        ASSERT_EQ(upward.size(), static_cast<size_t>(kPairs));
        ASSERT_EQ(downward.size(), static_cast<size_t>(kPairs));
        for (int pair = 0; pair < kPairs; ++pair) {
            std::string results{upward[pair], downward[pair]};
            std::sort(results.begin(), results.end());
            EXPECT_EQ(results, "06") << "pair " << pair;
        }
        EXPECT_EQ(Rows().size(), static_cast<size_t>(kPairs));
    }
};

TEST_P(LinkRaces, TwoThreads) {
    CVANTRELUser& one = LogIn();
    CComPtr<CVANTRELUser> other = Session(m_made.ini_file);
    ASSERT_EQ(Login(*other, "DEMO", m_made.demo_password), S_OK);
    std::latch start(2);
    std::string upward;
    std::string downward;
    std::thread first([&] {
        start.arrive_and_wait();
        upward = LinkPairs(one, true);
    });
    std::thread second([&] {
        start.arrive_and_wait();
        downward = LinkPairs(*other, false);
    });
    first.join();
    second.join();
    ExpectOneLinkPerPair(upward, downward);
}

TEST_P(LinkRaces, TwoProcesses) {
    // Each process logs in on its own; the results come back as a line.
    const auto linker = [this](bool upward) {
        return std::make_unique<testsupport::ChildProcess>(
            [this, upward](testsupport::ChildProcess& self) {
                CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
                if (Login(*session, "DEMO", m_made.demo_password) != S_OK)
                    return 11;
                self.Send("ready");
                if (self.Receive() != "go")
                    return 10;
                self.Send(LinkPairs(*session, upward));
                return 0;
            });
    };
    const std::unique_ptr<testsupport::ChildProcess> first = linker(true);
    const std::unique_ptr<testsupport::ChildProcess> second = linker(false);
    ASSERT_EQ(first->Receive(), "ready");
    ASSERT_EQ(second->Receive(), "ready");
    first->Send("go");
    second->Send("go");
    const std::string upward = first->Receive();
    const std::string downward = second->Receive();
    EXPECT_EQ(first->Wait(), 0);
    EXPECT_EQ(second->Wait(), 0);
    ExpectOneLinkPerPair(upward, downward);
}

INSTANTIATE_TEST_SUITE_P(Personalities, LinkRaces, testing::Bool(), linktest::PersonalityName);

} // namespace
