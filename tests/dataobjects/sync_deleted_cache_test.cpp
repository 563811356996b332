// The deleted-record cache on the test clock: which keys are one entry, and when the cache counts
// as valid and when it is emptied.
#include "dataobjects/sync_deleted_cache.h"

#include "sync_deleted_cache_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using deletedcachetest::g_seconds;

// A value of a packed key: a number or a text, present or missing.
struct Value {
    bool number;
    double amount;
    const char* text;
    bool missing;
};
constexpr Value Num(double amount, bool missing = false) {
    return {true, amount, nullptr, missing};
}
constexpr Value Text(const char* text, bool missing = false) {
    return {false, 0.0, text, missing};
}

// The keys the steps name.
enum KeyName {
    kOne,
    kTwo,
    kFourBesideX,
    kFourBesideY,
    kOneGapTwo,
    kOneGapThree,
    kTextOne,
    kNoneNum,
    kNoneText,
    kKeyCount
};

std::unique_ptr<RecIdKeyHelper> MakeKey(const std::vector<Value>& values) {
    auto key = std::make_unique<RecIdKeyHelper>();
    for (const Value& v : values)
        EXPECT_EQ(v.number ? key->AppendDouble(v.amount, v.missing)
                           : key->AppendString(v.text, v.missing),
                  RecIdKeyHelper::kOk);
    return key;
}

class SyncDeletedCache : public testing::Test {
protected:
    SyncDeletedCache() {
        const std::vector<Value> values[kKeyCount] = {
            {Num(1)},
            {Num(2)},
            {Num(4), Text("x", true)},
            {Num(4), Text("y", true)},
            // Only the first run of present values takes part.
            {Num(1), Num(0, true), Num(2)},
            {Num(1), Num(0, true), Num(3)},
            {Text("1")},
            {Num(1, true)},
            {Text("z", true)},
        };
        for (int i = 0; i < kKeyCount; ++i)
            m_keys[i] = MakeKey(values[i]);
    }

    deletedcachetest::TestClock m_clock;
    std::unique_ptr<RecIdKeyHelper> m_keys[kKeyCount];
};

TEST_F(SyncDeletedCache, KeysWindowsAndResets) {
    enum Op { kAdd, kLookup, kCheck, kWait };
    struct Step {
        const char* what;
        Op op;
        const char* table = "T";
        KeyName key = kOne;
        ULONG value = 0; // the id to add, the generation to check, the seconds to wait
        std::set<ULONG> ids = {};
        bool emptied = false;
    } const steps[] = {
        {"a new cache answers nothing", kLookup},
        {"not even after a check", kCheck, "T", kOne, 10},
        {"", kLookup},
        {"ids of one key gather without repeats", kAdd, "T", kOne, 5},
        {"", kAdd, "T", kOne, 7},
        {"", kAdd, "T", kOne, 5},
        {"", kLookup, "T", kOne, 0, {5, 7}},
        {"another present value is another key", kLookup, "T", kTwo},
        {"the same value as a text is another key", kLookup, "T", kTextOne},
        {"missing values outside the span take no part", kAdd, "T", kFourBesideX, 8},
        {"", kLookup, "T", kFourBesideY, 0, {8}},
        {"nor do values after the first run", kAdd, "T", kOneGapTwo, 9},
        {"", kLookup, "T", kOneGapThree, 0, {9}},
        {"keys without a present value are one entry", kAdd, "T", kNoneNum, 11},
        {"", kLookup, "T", kNoneText, 0, {11}},
        {"", kLookup, "T", kOne, 0, {5, 7}},
        {"table names keep their case", kLookup, "t", kOne},
        {"", kAdd, "t", kOne, 6},
        {"", kLookup, "t", kOne, 0, {6}},
        {"", kLookup, "T", kOne, 0, {5, 7}},
        {"the first check starts the window", kCheck, "T", kOne, 10},
        {"an add in the window leaves it as it is", kWait, "T", kOne, 10},
        {"", kAdd, "T", kTwo, 3},
        {"new ids within the window change nothing", kWait, "T", kOne, 5},
        {"", kCheck, "T", kOne, 11},
        {"", kLookup, "T", kOne, 0, {5, 7}},
        {"the window's own generation after its end changes nothing", kWait, "T", kOne, 1},
        {"", kCheck, "T", kOne, 10},
        {"", kLookup, "T", kTwo, 0, {3}},
        {"a new generation after the end empties every table", kCheck, "T", kOne, 11, {}, true},
        {"", kLookup, "T", kOne},
        {"", kLookup, "t", kOne},
        {"", kLookup, "T", kTwo},
        {"checks of an empty cache do nothing", kCheck, "T", kOne, 12},
        {"", kWait, "T", kOne, 100},
        {"", kCheck, "T", kOne, 13},
        {"the next add makes it valid again", kAdd, "T", kOne, 5},
        {"", kLookup, "T", kOne, 0, {5}},
        {"and the next check starts a new window", kCheck, "T", kOne, 20},
        {"", kWait, "T", kOne, 15},
        {"", kCheck, "T", kOne, 21},
        {"", kWait, "T", kOne, 1},
        {"", kCheck, "T", kOne, 21, {}, true},
        {"", kLookup, "T", kOne},
    };
    std::string what;
    for (const Step& s : steps) {
        if (*s.what != '\0')
            what = s.what;
        SCOPED_TRACE(what);
        RecIdKeyHelper* key = m_keys[s.key].get();
        switch (s.op) {
        case kAdd:
            SyncDeletedCacheAdd(s.table, key, s.value);
            break;
        case kLookup: {
            std::set<ULONG> ids{99};
            EXPECT_EQ(SyncDeletedCacheLookup(s.table, key, &ids), s.ids.size());
            // A miss leaves the caller's set as it was.
            EXPECT_EQ(ids, s.ids.empty() ? std::set<ULONG>{99} : s.ids);
            break;
        }
        case kCheck:
            EXPECT_EQ(SyncDeletedCacheCheck(s.value), s.emptied);
            break;
        case kWait:
            g_seconds += s.value;
            break;
        }
    }
}

TEST_F(SyncDeletedCache, NullArgumentsChangeNothing) {
    std::set<ULONG> ids;
    SyncDeletedCacheAdd(nullptr, m_keys[kOne].get(), 1);
    SyncDeletedCacheAdd("T", nullptr, 1);
    EXPECT_EQ(SyncDeletedCacheLookup("T", m_keys[kOne].get(), &ids), 0u);
    SyncDeletedCacheAdd("T", m_keys[kOne].get(), 1);
    EXPECT_EQ(SyncDeletedCacheLookup(nullptr, m_keys[kOne].get(), &ids), 0u);
    EXPECT_EQ(SyncDeletedCacheLookup("T", nullptr, &ids), 0u);
    EXPECT_EQ(SyncDeletedCacheLookup("T", m_keys[kOne].get(), nullptr), 0u);
    EXPECT_EQ(SyncDeletedCacheLookup("T", m_keys[kOne].get(), &ids), 1u);
}

} // namespace
