#include "base/bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The texts of the used records, in order.
std::vector<std::string> Texts(BagBuffer* bag) {
    std::vector<std::string> texts;
    BagCursor cursor;
    bag_cursor(&cursor, bag, nullptr);
    while (const char* text = static_cast<const char*>(bag_next(&cursor)))
        texts.emplace_back(text);
    return texts;
}

BagBuffer* AddTexts(BagBuffer* bag, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        bag = bag_add(bag, text, -1);
    return bag;
}

TEST(Bag, NewBuffers) {
    struct Case {
        int size;
        int capacity;
    };
    for (const Case& c : {Case{0, 64}, Case{10, 64}, Case{64, 64}, Case{101, 104}, Case{-5, 64}}) {
        SCOPED_TRACE(c.size);
        BagBuffer* bag = bag_new(c.size);
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(bag_capacity(bag), c.capacity);
        EXPECT_EQ(bag_count(bag), 0);
        EXPECT_EQ(bag_mode(bag, 2), 0) << "text mode";
        bag_free(bag);
    }
    BagBuffer* made = bag_add(nullptr, "x", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Texts(made), std::vector<std::string>{"x"});
    bag_free(made);
}

TEST(Bag, RemoveAndCompactKeepsOrderWithFreeSpaceAtTheEnd) {
    BagBuffer* bag = AddTexts(nullptr, {"a", "bb", "ccc"});
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag_count(bag), 3);
    BagCursor cursor;
    bag_cursor(&cursor, bag, nullptr);
    const char* a = static_cast<const char*>(bag_next(&cursor));
    bag_next(&cursor);
    EXPECT_EQ(bag_current_len(&cursor), 4) << "bb and its NUL, rounded up to 4";
    EXPECT_EQ(bag_delete_current(&cursor), 0);
    EXPECT_EQ(bag_current(&cursor), nullptr);
    EXPECT_EQ(bag_current_len(&cursor), 0);
    EXPECT_EQ(bag_delete_current(&cursor), -1) << "already free";
    EXPECT_EQ(bag_count(bag), 2);

    EXPECT_EQ(bag_compact(bag), 0);
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"a", "ccc"}));
    bag_cursor(&cursor, bag, nullptr);
    bag_next(&cursor);
    EXPECT_EQ(static_cast<const char*>(bag_next(&cursor)), a + 8) << "ccc follows a directly";
    bag = bag_shrink(bag);
    EXPECT_EQ(bag_capacity(bag), 16) << "only the two used records were left";
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"a", "ccc"}));
    bag = AddTexts(bag, {"dddd"});
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"a", "ccc", "dddd"}));
    bag_free(bag);
}

TEST(Bag, GrowsWhenFullEvenWithoutAnyFreeRecordLeft) {
    BagBuffer* bag = bag_new(64);
    // 59 characters and the NUL take the whole free record of 60 bytes.
    const std::string exact(59, 'x');
    bag = bag_add(bag, exact.c_str(), -1);
    ASSERT_NE(bag, nullptr);
    bag = bag_add(bag, "abcd", 4);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{exact, "abcd"}));

    std::vector<std::string> want = {exact, "abcd"};
    for (int i = 0; i < 200; ++i) {
        want.push_back(
            std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)));
        bag = bag_add(bag, want.back().c_str(), -1);
        ASSERT_NE(bag, nullptr) << i;
    }
    EXPECT_EQ(Texts(bag), want);
    EXPECT_EQ(bag_count(bag), 202);
    bag_free(bag);
}

TEST(Bag, FreedRecordsAreReusedFirstFit) {
    // Adds after removals take the first free record that holds them, however many records were
    // added before.
    BagBuffer* bag = AddTexts(nullptr, {"a", "bbbbbbb", "c", "ddd", "e"});
    BagCursor cursor;
    bag_cursor(&cursor, bag, nullptr);
    bag_next(&cursor);
    bag_next(&cursor); // on bbbbbbb: a gap of 8 bytes
    ASSERT_EQ(bag_delete_current(&cursor), 0);
    bag_next(&cursor);
    bag_next(&cursor); // on ddd: a gap of 4 bytes
    ASSERT_EQ(bag_delete_current(&cursor), 0);
    bag = AddTexts(bag, {"xx", "yyy"});
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"a", "xx", "c", "yyy", "e"}))
        << "xx in the first gap, yyy in the second, since the rest of the first is too small";

    for (int i = 0; i < 1000; ++i)
        bag = bag_add(bag, "many", -1);
    bag_cursor(&cursor, bag, nullptr);
    bag_next(&cursor); // on a
    ASSERT_EQ(bag_delete_current(&cursor), 0);
    bag = bag_add(bag, "A", -1);
    bag_cursor(&cursor, bag, nullptr);
    EXPECT_STREQ(static_cast<const char*>(bag_next(&cursor)), "A");
    EXPECT_EQ(bag_count(bag), 1005);
    bag_free(bag);
}

TEST(Bag, BinaryModeKeepsBytesWithoutATerminator) {
    BagBuffer* bag = bag_new(64);
    EXPECT_EQ(bag_mode(bag, 1), 0);
    EXPECT_EQ(bag_mode(bag, 7), 1) << "other values only read the mode";
    const char bytes[4] = {'a', '\0', 'b', '\0'};
    bag = bag_add(bag, bytes, 4);
    BagCursor cursor;
    bag_cursor(&cursor, bag, nullptr);
    const void* stored = bag_next(&cursor);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::memcmp(stored, bytes, 4), 0);
    EXPECT_EQ(bag_current_len(&cursor), 4);
    bag_free(bag);
}

TEST(Bag, InsertBeforeTheCursor) {
    BagBuffer* bag = AddTexts(nullptr, {"a", "b", "c"});
    BagCursor cursor;
    bag_cursor(&cursor, bag, nullptr);
    bag_next(&cursor);
    bag_next(&cursor); // on b
    bag = bag_insert_before(&cursor, "new", -1);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(cursor.buffer, bag);
    EXPECT_STREQ(static_cast<const char*>(bag_current(&cursor)), "b");
    EXPECT_STREQ(static_cast<const char*>(bag_next(&cursor)), "c");
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"a", "new", "b", "c"}));

    // Without a current record the new one becomes the first.
    bag_cursor(&cursor, bag, nullptr);
    bag = bag_insert_before(&cursor, "first", -1);
    EXPECT_EQ(Texts(bag), (std::vector<std::string>{"first", "a", "new", "b", "c"}));

    // A walk may start at a given record.
    bag_cursor(&cursor, bag, nullptr);
    bag_next(&cursor);
    const void* second = bag_next(&cursor);
    BagCursor from;
    bag_cursor(&from, bag, second);
    EXPECT_STREQ(static_cast<const char*>(bag_next(&from)), "a");
    bag_free(bag);
}

TEST(Bag, ClearFreesEveryRecord) {
    BagBuffer* bag = AddTexts(nullptr, {"one", "two"});
    const int capacity = bag_capacity(bag);
    EXPECT_EQ(bag_clear(bag), 0);
    EXPECT_EQ(bag_count(bag), 0);
    EXPECT_EQ(bag_capacity(bag), capacity);
    bag = AddTexts(bag, {"three"});
    EXPECT_EQ(Texts(bag), std::vector<std::string>{"three"});
    bag_free(bag);
}

TEST(Bag, ForeignRecordsAndNullDataAreRefusedUntouched) {
    struct Foreign {
        char tag[4];
        std::int32_t words[8];
    };
    Foreign foreign{{'L', 'I', 'S', 'T'}, {}};
    auto* notBag = reinterpret_cast<BagBuffer*>(&foreign);
    for (BagBuffer* bag : {notBag, static_cast<BagBuffer*>(nullptr)}) {
        SCOPED_TRACE(bag ? "untagged" : "null");
        EXPECT_EQ(bag_count(bag), -1);
        EXPECT_EQ(bag_capacity(bag), -1);
        EXPECT_EQ(bag_mode(bag, 1), 65535);
        EXPECT_EQ(bag_clear(bag), -1);
        EXPECT_EQ(bag_compact(bag), -1);
        EXPECT_EQ(bag_shrink(bag), bag);
        BagCursor cursor;
        bag_cursor(&cursor, bag, nullptr);
        EXPECT_EQ(bag_next(&cursor), nullptr);
        EXPECT_EQ(bag_current(&cursor), nullptr);
        EXPECT_EQ(bag_delete_current(&cursor), -1);
        EXPECT_EQ(bag_insert_before(&cursor, "x", 1), nullptr);
        bag_free(bag);
    }
    EXPECT_EQ(bag_add(notBag, "x", 1), nullptr);
    EXPECT_EQ(std::memcmp(foreign.tag, "LIST", 4), 0);
    for (std::int32_t word : foreign.words)
        EXPECT_EQ(word, 0);

    BagBuffer* bag = AddTexts(nullptr, {"kept"});
    EXPECT_EQ(bag_add(bag, nullptr, 3), nullptr);
    EXPECT_EQ(Texts(bag), std::vector<std::string>{"kept"}) << "not freed";
    EXPECT_EQ(bag_next(nullptr), nullptr);
    EXPECT_EQ(bag_delete_current(nullptr), -1);
    EXPECT_EQ(bag_insert_before(nullptr, "x", 1), nullptr);
    bag_free(bag);
}

} // namespace
