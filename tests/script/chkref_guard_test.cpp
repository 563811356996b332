/*
 * Checks the text keys that identify a running check and the guards that hold them. Key joins an
 * id and three texts; a guard made from the key lets Contains find it on the same thread until the
 * guard is destroyed.
 */
#include "script/chkref_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(ChkrefGuard, KeysStayBelow256Characters) {
    const std::string long200(200, 'q');
    const std::string long60(60, 'c');
    struct Case {
        long id;
        const char* query;
        const char* condition;
        const char* otherwise;
        // In the third case "7," and the query make 202 characters, and 60 more would give 262.
        // The condition is left out whole, and so is the "x" after it, although that would fit.
        std::string key;
    } const kCases[] = {
        {12, "A=1", "B", "C", "12,A=1BC"},
        {0, "", "", "", "0,"},
        {7, long200.c_str(), long60.c_str(), "x", "7," + long200}, // the condition would reach 256
        {7, long200.c_str(), "y", long60.c_str(), "7," + long200 + "y"},
    };
    for (const Case& c : kCases) {
        const std::string key = ChkrefGuard::Key(c.id, c.query, c.condition, c.otherwise);
        EXPECT_EQ(key, c.key);
        EXPECT_LT(key.size(), ChkrefGuard::kMaxKey);
    }
}

TEST(ChkrefGuard, RunningChecksCountOnTheirOwnThreadOnly) {
    const std::string key = ChkrefGuard::Key(5, "A=1", "B", "C");
    EXPECT_FALSE(ChkrefGuard::Contains(key));
    {
        const ChkrefGuard outer(key);
        const ChkrefGuard inner(key + "D");
        EXPECT_TRUE(ChkrefGuard::Contains(key));
        EXPECT_TRUE(ChkrefGuard::Contains(key + "D"));
        EXPECT_FALSE(ChkrefGuard::Contains(key.substr(0, key.size() - 1))); // whole keys only
        // Starts as true, so the check below passes only if the other thread really stored false.
        bool seenElsewhere = true;
        std::thread other([&] { seenElsewhere = ChkrefGuard::Contains(key); });
        other.join();
        EXPECT_FALSE(seenElsewhere);
    }
    EXPECT_FALSE(ChkrefGuard::Contains(key));
}

} // namespace
