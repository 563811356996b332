/*
 * Checks the stacks that detect an expression asking for itself. A push takes a slot for the
 * calling thread and the last pop gives it back; a check looks for an entry of the same name,
 * context and kind. A thread that finds no slot gets -10 and is limited by a count of its nesting
 * instead.
 */
#include "script/expr_recursion.h"

#include "script/vtl_db_wd.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

TEST(RecursionStacks, SameEntriesAreFoundAndSlotsAreFreedWhenEmpty) {
    VTL_DB_WD context;
    EXPECT_EQ(recstack_check("A", &context, nullptr, kRecursionAttribute), 0);
    EXPECT_EQ(recstack_pop(), -10); // no slot yet
    ASSERT_EQ(recstack_push("A", &context, nullptr, kRecursionAttribute), 0);
    EXPECT_EQ(recstack_check("A", &context, nullptr, kRecursionVariable), 0); // other kind
    EXPECT_EQ(recstack_check("A", nullptr, nullptr, kRecursionAttribute), 0); // other context
    EXPECT_EQ(recstack_check("A", &context, nullptr, kRecursionAttribute), 1);
    // Only the hit is logged: one line for the element asked for and one for the single entry on
    // the stack.
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 4724), 2);
    EXPECT_EQ(recstack_pop(), 0);
    EXPECT_EQ(recstack_check("A", &context, nullptr, kRecursionAttribute), 0);
}

TEST(RecursionStacks, ThreadsBeyondTheSlotsWorkWithoutAStackAndABound) {
    constexpr int kThreads = kRecursionSlots + 5;
    std::atomic<int> stacked{0};
    std::atomic<int> unstacked{0};
    std::barrier pushed(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            VTL_DB_WD context;
            const int result = recstack_push("X", &context, nullptr, kRecursionFunction);
            (result == 0 ? stacked : unstacked)++;
            // No thread may pop before all have pushed, or a freed slot would go to a later thread
            // and fewer than 5 would go without. The second wait holds the slots until the
            // unstacked threads are done.
            pushed.arrive_and_wait();
            if (result == -10) {
                // Without a stack, relations nest up to the bound.
                for (int i = 1; i < kRecursionUnstackedLimit; ++i)
                    EXPECT_EQ(recstack_push("X", &context, nullptr, kRecursionFunction), -10);
                // Y was never pushed: at the bound the check reports a recursion whatever the
                // name. The first push counts too, so kRecursionUnstackedLimit - 1 more reach it.
                EXPECT_EQ(recstack_check("Y", &context, nullptr, kRecursionFunction), 1);
                for (int i = 1; i < kRecursionUnstackedLimit; ++i)
                    recstack_pop();
                EXPECT_EQ(recstack_check("Y", &context, nullptr, kRecursionFunction), 0);
            }
            pushed.arrive_and_wait();
            recstack_pop();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(stacked.load(), kRecursionSlots);
    EXPECT_EQ(unstacked.load(), 5);
    EXPECT_GE(testsupport::LinesWithCode("errlog.err", 4721), 5);
    // Every slot is free again.
    VTL_DB_WD context;
    EXPECT_EQ(recstack_push("Z", &context, nullptr, kRecursionFunction), 0);
    EXPECT_EQ(recstack_pop(), 0);
}

} // namespace
