// Each test runs in a fresh process (ctest), so the process-wide table starts empty.
#include "base/recid_atom_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

BSTR Key(const std::string& bytes) {
    return SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Adds a new blob with these bytes; the id, or 0 when the add failed.
ULONG Add(const std::string& bytes) {
    BSTR key = Key(bytes);
    ULONG id = 0;
    if (recid_add(&key, &id) != 0)
        id = 0;
    SysFreeString(key); // null when the table took it over
    return id;
}

TEST(RecidAtomList, NewKeysGetOneTwoThreeAndKnownKeysTheirId) {
    ASSERT_EQ(recid_count(), 0u);
    BSTR first = Key("key-1");
    ULONG id = 0;
    ASSERT_EQ(recid_add(&first, &id), 0);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(first, nullptr) << "the table took the new blob over";

    BSTR again = Key("key-1");
    id = 0;
    ASSERT_EQ(recid_add(&again, &id), 0);
    EXPECT_EQ(id, 1u);
    ASSERT_NE(again, nullptr) << "a known key leaves the blob with the caller";
    SysFreeString(again);

    EXPECT_EQ(Add("key-2"), 2u);
    // One byte longer, same leading bytes: another key.
    EXPECT_EQ(Add(std::string("key-2\0", 6)), 3u);
    EXPECT_EQ(recid_count(), 3u);

    BSTR stored = nullptr;
    ASSERT_EQ(recid_getkey(3, &stored), 0);
    ASSERT_EQ(SysStringByteLen(stored), 6u);
    EXPECT_EQ(std::memcmp(stored, "key-2\0", 6), 0);
}

TEST(RecidAtomList, BadArgumentsGiveTheirCodes) {
    Add("only");
    BSTR key = Key("k");
    BSTR none = nullptr;
    ULONG id = 0;
    EXPECT_EQ(recid_add(nullptr, &id), 2);
    EXPECT_EQ(recid_add(&none, &id), 2);
    EXPECT_EQ(recid_add(&key, nullptr), 6);
    EXPECT_NE(key, nullptr);
    SysFreeString(key);

    struct Case {
        ULONG id;
        bool nullResult;
        int want;
    };
    for (const Case& c :
         {Case{0, false, 6}, Case{2, false, 6}, Case{1, true, 6}, Case{1, false, 0}}) {
        SCOPED_TRACE(c.id);
        BSTR result = nullptr;
        EXPECT_EQ(recid_getkey(c.id, c.nullResult ? nullptr : &result), c.want);
    }
    EXPECT_EQ(recid_count(), 1u);
}

TEST(RecidAtomList, BytesFindTheirBlobsIdAndOnlyANewKeyIsCopied) {
    ASSERT_EQ(Add("key-1"), 1u);
    struct Case {
        std::string bytes;
        ULONG id;
        bool added;
    } cases[] = {
        {"key-1", 1, false},
        {"key-2", 2, true},
        {"key-2", 2, false},
        {std::string("key-2\0", 6), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ULONG id = 0;
        bool added = !c.added;
        ASSERT_EQ(recid_add_bytes(c.bytes.data(), static_cast<UINT>(c.bytes.size()), &id, &added),
                  0);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(added, c.added);
        BSTR stored = nullptr;
        ASSERT_EQ(recid_getkey(id, &stored), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), SysStringByteLen(stored)),
                  c.bytes);
    }
    // A blob added as bytes is the same key to recid_add.
    EXPECT_EQ(Add("key-2"), 2u);

    ULONG id = 0;
    bool added = false;
    EXPECT_EQ(recid_add_bytes(nullptr, 3, &id, &added), 2);
    EXPECT_EQ(recid_add_bytes("key", 0, &id, &added), 2);
    EXPECT_EQ(recid_add_bytes("key", 3, nullptr, &added), 6);
    EXPECT_EQ(recid_add_bytes("key", 3, &id, nullptr), 6);
    EXPECT_EQ(recid_count(), 3u);
}

TEST(RecidAtomList, FindingBytesGivesTheHandedOutIdAndAddsNothing) {
    ASSERT_EQ(Add("key-1"), 1u);
    ASSERT_EQ(Add("key-2"), 2u);
    struct Case {
        std::string bytes;
        ULONG id;
    } cases[] = {
        {"key-1", 1}, {"key-2", 2}, {"key-3", 0}, {"key-", 0}, {std::string("key-1\0", 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(recid_find_bytes(c.bytes.data(), static_cast<UINT>(c.bytes.size())), c.id);
    }
    EXPECT_EQ(recid_find_bytes(nullptr, 5), 0u);
    EXPECT_EQ(recid_find_bytes("key-1", 0), 0u);
    EXPECT_EQ(recid_count(), 2u) << "no id was handed out";
    EXPECT_EQ(Add("key-3"), 3u);
    EXPECT_EQ(recid_find_bytes("key-3", 5), 3u);
}

TEST(RecidAtomList, RelateAddsTheIdToTheOthers) {
    for (const char* key : {"a", "b", "c"})
        Add(key);
    recid_relate({1, 2, 3, 0, 99}, 2);
    EXPECT_EQ(recid_related(1), std::set<ULONG>{2});
    EXPECT_EQ(recid_related(3), std::set<ULONG>{2});
    EXPECT_TRUE(recid_related(2).empty());
    EXPECT_TRUE(recid_related(0).empty());
    EXPECT_TRUE(recid_related(4).empty());
}

TEST(RecidAtomList, ConcurrentAddsHandOutEachIdOnce) {
    constexpr int kThreads = 8;
    constexpr int kKeys = 2000;
    std::vector<std::vector<ULONG>> ids(kThreads, std::vector<ULONG>(kKeys));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            // Every thread adds every key, each in its own order.
            for (int i = 0; i < kKeys; ++i) {
                const int k = (i * 7 + t * 311) % kKeys;
                ids[t][k] = Add("key" + std::to_string(k));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(recid_count(), static_cast<ULONG>(kKeys));
    std::vector<bool> seen(kKeys + 1, false);
    for (int k = 0; k < kKeys; ++k) {
        const ULONG id = ids[0][k];
        ASSERT_TRUE(id >= 1 && id <= kKeys) << k;
        EXPECT_FALSE(seen[id]) << "id " << id << " handed out twice";
        seen[id] = true;
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(ids[t][k], id) << "key " << k << " thread " << t;
    }
}

TEST(RecidAtomList, DumpListsKeysBucketByBucket) {
    EXPECT_EQ(recid_dump("empty.txt"), 0);
    EXPECT_EQ(testsupport::ReadFile("empty.txt"),
              "Atom_List with 0 Elements:\nordered by Hashvalue:\n");

    // The hash runs over 16-bit units: {0x41} hashes to 65; {1, 0} and {0, 33} both to 33.
    Add(std::string("A\0", 2));
    Add(std::string("\1\0\0\0", 4));
    Add(std::string("\0\0\x21\0", 4));
    // An odd trailing byte is not hashed: {0x41} plus one byte still lands in bucket 65.
    Add(std::string("A\0\x7F", 3));
    EXPECT_EQ(recid_dump("dump.txt"), 0);
    EXPECT_EQ(testsupport::ReadFile("dump.txt"), "Atom_List with 4 Elements:\n"
                                                 "ordered by Hashvalue:\n"
                                                 "00000021:       3 \n"
                                                 "00000021:       2 \n"
                                                 "00000041:       4 \n"
                                                 "00000041:       1 \n");
    EXPECT_EQ(recid_dump("no-such-dir/dump.txt"), -1);
}

} // namespace
