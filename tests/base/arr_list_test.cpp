#include "base/arr_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An array list of ints, deleted at the end of the test.
class ArrListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(array_create(&m_list, sizeof(int)), 0); }
    void TearDown() override { list_delete(&m_list); }

    void Append(std::initializer_list<int> values) {
        for (int value : values)
            ASSERT_EQ(list_append(&m_list, &value), 0);
    }
    std::vector<int> Contents() {
        std::vector<int> values;
        for (int i = 0; i < list_count(&m_list); ++i)
            values.push_back(*static_cast<int*>(list_get(&m_list, i)));
        return values;
    }
    const ListOps* Ops() { return m_list->operations; }
    long Storage() { return Ops()->storage_size(m_list); }

    ListHandle* m_list = nullptr;
};

TEST(ArrList, ElementSizeLimits) {
    struct Case {
        int size;
        int want;
    };
    for (const Case& c : {Case{1, 0}, Case{16300, 0}, Case{16301, -2}, Case{0, -2}}) {
        SCOPED_TRACE(c.size);
        ListHandle* list = nullptr;
        EXPECT_EQ(array_create(&list, c.size), c.want);
        EXPECT_EQ(list != nullptr, c.want == 0);
        list_delete(&list);
    }
    EXPECT_EQ(array_create(nullptr, 4), -1);
}

TEST(ArrList, LargestElementsRunOnAcrossBlocks) {
    // Only two elements of 16300 bytes fit into a block.
    ListHandle* list = nullptr;
    ASSERT_EQ(array_create(&list, 16300), 0);
    std::vector<char> element(16300);
    for (int i = 0; i < 5; ++i) {
        element[0] = static_cast<char>('a' + i);
        element[16299] = static_cast<char>('A' + i);
        ASSERT_EQ(list_append(&list, element.data()), 0);
    }
    ASSERT_EQ(list_count(&list), 5);
    for (int i = 0; i < 5; ++i) {
        const char* stored = static_cast<const char*>(list_get(&list, i));
        ASSERT_NE(stored, nullptr) << i;
        EXPECT_EQ(stored[0], 'a' + i);
        EXPECT_EQ(stored[16299], 'A' + i);
    }
    list_delete(&list);
}

TEST_F(ArrListTest, GrowsBySixteenUpToTheBlockMaximumThenChainsABlock) {
    const long fresh = Storage(); // one block of 4 places
    Append({0, 1, 2, 3});
    EXPECT_EQ(Storage(), fresh);
    Append({4});
    EXPECT_EQ(Storage(), fresh + 16 * 4);
    for (int i = 5; i < 8181; ++i)
        ASSERT_EQ(list_append(&m_list, &i), 0);
    const long fullBlock = Storage();
    EXPECT_EQ(fullBlock, fresh + (8181 - 4) * 4) << "32724 / 4 places";
    int next = 8181;
    ASSERT_EQ(list_append(&m_list, &next), 0);
    EXPECT_EQ(Storage(), fullBlock + fresh) << "a second block of 4 places";
    for (int i = 0; i <= 8181; ++i)
        ASSERT_EQ(*static_cast<int*>(list_get(&m_list, i)), i) << i;

    // Removing the only element of the second block frees it.
    ListIter iter;
    list_first(&iter, &m_list);
    iter.index = 8181;
    EXPECT_EQ(list_remove(&iter), 0);
    EXPECT_EQ(Storage(), fullBlock);
    EXPECT_EQ(list_count(&m_list), 8181);
}

TEST_F(ArrListTest, RemovingEveryElementKeepsTheFirstBlock) {
    Append({1, 2, 3});
    const long storage = Storage();
    ListIter iter;
    list_first(&iter, &m_list);
    while (list_next(&iter))
        ASSERT_EQ(list_remove(&iter), 0);
    EXPECT_EQ(list_count(&m_list), 0);
    EXPECT_EQ(Storage(), storage);
    Append({7});
    EXPECT_EQ(Contents(), std::vector<int>{7});
}

TEST_F(ArrListTest, InsertBeforeTheCurrentElement) {
    Append({0, 1, 2, 3, 4});
    ListIter iter;
    list_first(&iter, &m_list);
    list_next(&iter);
    list_next(&iter);
    list_next(&iter); // on element 2
    const int inserted = 9;
    ASSERT_EQ(Ops()->insert(&iter, &inserted, 0), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 9, 2, 3, 4}));
    EXPECT_EQ(*static_cast<int*>(Ops()->current(&iter)), 9);

    // A fresh walk inserts at the front.
    list_first(&iter, &m_list);
    ASSERT_EQ(Ops()->insert(&iter, &inserted, 0), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{9, 0, 1, 9, 2, 3, 4}));
}

TEST_F(ArrListTest, PreviousFillSwapResetAndTags) {
    ListIter iter;
    list_first(&iter, &m_list);
    EXPECT_EQ(Ops()->previous(&iter), nullptr) << "empty";
    Append({5, 6, 7});
    list_first(&iter, &m_list);
    EXPECT_EQ(*static_cast<int*>(Ops()->previous(&iter)), 7) << "a fresh walk starts at the end";
    list_first(&iter, &m_list);
    list_next(&iter);
    EXPECT_EQ(Ops()->previous(&iter), nullptr) << "from the first to before it";

    const int fill = -1;
    EXPECT_EQ(Ops()->fill_to(m_list, 5, &fill), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{5, 6, 7, -1, -1, -1}));
    EXPECT_EQ(Ops()->fill_to(m_list, 2, &fill), -1) << "an element exists there";

    ListIter other;
    list_first(&iter, &m_list);
    list_next(&iter);
    list_first(&other, &m_list);
    list_next(&other);
    list_next(&other);
    EXPECT_EQ(Ops()->swap(&iter, &other), 0);
    EXPECT_EQ(Contents(), (std::vector<int>{6, 5, 7, -1, -1, -1}));
    EXPECT_EQ(Ops()->element_size(&iter), 4);

    const long storage = Storage();
    EXPECT_EQ(Ops()->reset(m_list), 0);
    EXPECT_EQ(list_count(&m_list), 0);
    EXPECT_EQ(Storage(), storage) << "blocks kept";
    EXPECT_STREQ(Ops()->type_tag(), "ARR");
    EXPECT_EQ(Ops()->set_mode(m_list, 1), 0);
    EXPECT_EQ(Ops()->get_mode(m_list), 0);
    Append({1, 2});
    EXPECT_EQ(Ops()->storage_size_with(m_list, [](const void*) { return 100L; }), storage + 200);
}

} // namespace
