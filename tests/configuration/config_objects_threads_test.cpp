/*
 * Puts one session under load from four threads and then checks through the table that no write
 * was lost or mixed up. Each thread creates its own child of the shared QEL:vuv object, works on
 * it round by round and meanwhile walks the children of the others. Failures are counted during
 * the run and judged after the joins; only then is the tree saved and read back by a second
 * session.
 */
#include "configuration/configuration_component.h"

#include "config_objects.h"
#include "store_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using objtest::B;
using objtest::Child;
using objtest::Get;

constexpr int kThreads = 4;
constexpr int kRounds = 60;
constexpr int kAttributes = 7;

std::string ThreadName(int thread) {
    return "T" + std::to_string(thread);
}

// The value a thread leaves in attribute a<slot>: the last round that wrote it.
std::string LastWritten(int slot) {
    // With 60 rounds over 7 slots the last full turn ends at round 55, so slots 0 to 3 end with 56
    // to 59 and slots 4 to 6 with 53 to 55.
    int last = -1;
    for (int round = 0; round < kRounds; ++round)
        if (round % kAttributes == slot)
            last = round;
    return std::to_string(last);
}

// Several client threads change, read and walk one session's configuration through objects
// of their own and one shared object; the tree ends as each thread left its own part, and one
// save writes it.
TEST(ConfigObjectsThreadsTest, ThreadsSetReadAndIterateOneConfigurationAtOnce) {
    cfgtest::StoreTable store;
    store.GlobalTree();
    std::unique_ptr<Configuration> session = store.Open("USER:ANN");
    ASSERT_NE(session, nullptr);
    CComPtr<IConfigurationComponent> vuv =
        objtest::Wrap(session->GetRoot()->FindChildComponent("QEL:vuv", true, false, 0));

    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counting needs no lock as long as the vector
    // keeps its size.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            CComPtr<IConfigurationComponent> own;
            if (vuv->CreateChild(B(ThreadName(t)), &own) != S_OK) {
                ++failures[t];
                return;
            }
            for (int round = 0; round < kRounds; ++round) {
                const std::string name = "a" + std::to_string(round % kAttributes);
                const std::string value = std::to_string(round);
                failures[t] += own->SetAttribute(B(name), B(value), VARIANT_FALSE) != S_OK;
                failures[t] += Get(own, name) != value;
                // Even rounds create sub and odd ones remove it. The last round is 59, so sub is
                // gone at the end; an odd kRounds would break the final check.
                if (round % 2 == 0) {
                    CComPtr<IConfigurationComponent> sub;
                    failures[t] += own->CreateChild(B("sub"), &sub) != S_OK;
                } else {
                    failures[t] += own->RemoveChild(B("sub")) != S_OK;
                }
                // Everyone's children, walked while the others change theirs.
                const std::vector<std::string> seen = objtest::Children(vuv, false);
                // The thread's own child is already there, so an empty list means the walk went
                // wrong.
                failures[t] += seen.empty();
                LONG count = 0;
                failures[t] += vuv->GetAttributeCount(VARIANT_FALSE, &count) != S_OK;
                failures[t] +=
                    objtest::Attributes(own, true).size() > static_cast<std::size_t>(kAttributes);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << ThreadName(t);

    ASSERT_EQ(vuv->Save(VARIANT_FALSE), S_OK);
    std::unique_ptr<Configuration> again = store.Open("USER:ANN");
    ASSERT_NE(again, nullptr);
    CComPtr<IConfigurationComponent> saved =
        objtest::Wrap(again->GetRoot()->FindChildComponent("QEL:vuv", true, false, 0));
    for (int t = 0; t < kThreads; ++t) {
        CComPtr<IConfigurationComponent> own = Child(saved, ThreadName(t));
        ASSERT_NE(own, nullptr) << ThreadName(t);
        std::vector<std::string> want;
        for (int slot = 0; slot < kAttributes; ++slot)
            want.push_back("a" + std::to_string(slot) + "=" + LastWritten(slot));
        EXPECT_EQ(objtest::Attributes(own, true), want) << ThreadName(t);
        EXPECT_EQ(Child(own, "sub"), nullptr) << ThreadName(t);
    }
}

} // namespace
