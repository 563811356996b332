#include "base/bag_dic.h"

#include "base/bag_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The records' texts in list order.
std::vector<std::string> Texts(ListHandle** bag) {
    std::vector<std::string> texts;
    ListIter iter;
    list_first(&iter, bag);
    while (const void* element = list_next(&iter))
        texts.push_back(static_cast<const BagDicRecord*>(element)->Text());
    return texts;
}

class BagDic : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(bagdic_create(&m_bag), 0); }
    void TearDown() override { list_delete(&m_bag); }
    ListHandle* m_bag = nullptr;
};

TEST_F(BagDic, KeepsOneRecordPerKey) {
    EXPECT_STREQ(m_bag->operations->type_tag(), "BAGD");
    EXPECT_EQ(bagdic_set(&m_bag, "NAME", "first"), 0);
    EXPECT_EQ(bagdic_set(&m_bag, "other", nullptr), 0);
    EXPECT_EQ(bagdic_set(&m_bag, "name", "second"), 0); // replaced, moved to the end
    EXPECT_EQ(Texts(&m_bag), (std::vector<std::string>{"other=", "name=second"}));

    EXPECT_EQ(bagdic_set(&m_bag, "A/B", "slash"), 0);
    EXPECT_EQ(bagdic_set(&m_bag, "a\\b", "backslash"), 0);
    EXPECT_EQ(bagdic_set(&m_bag, "KEY=ignored", "value"), 0);
    EXPECT_EQ(bagdic_set(&m_bag, "key rest", "v2"), 0);
    EXPECT_EQ(Texts(&m_bag),
              (std::vector<std::string>{"other=", "name=second", "a\\b=backslash", "key=v2"}));
    EXPECT_EQ(list_count(&m_bag), 4);

    ListIter iter;
    list_first(&iter, &m_bag);
    list_next(&iter);
    const auto* record = static_cast<const BagDicRecord*>(list_next(&iter));
    EXPECT_EQ(record->keyLength, 4);
    EXPECT_STREQ(record->Value(), "second");
}

TEST_F(BagDic, RemovesByKey) {
    bagdic_set(&m_bag, "one", "1");
    bagdic_set(&m_bag, "Two", "2");
    EXPECT_EQ(bagdic_remove(&m_bag, "never"), 1);
    EXPECT_EQ(list_count(&m_bag), 2);
    EXPECT_EQ(bagdic_remove(&m_bag, "ONE=x"), 0);
    EXPECT_EQ(bagdic_remove(&m_bag, "one"), 1);
    EXPECT_EQ(Texts(&m_bag), (std::vector<std::string>{"Two=2"}));

    // A key that begins with "=" or a blank is the whole text.
    EXPECT_EQ(bagdic_set(&m_bag, "=odd", "x"), 0);
    EXPECT_EQ(Texts(&m_bag), (std::vector<std::string>{"Two=2", "=odd=x"}));
    EXPECT_EQ(bagdic_remove(&m_bag, "=ODD"), 0);
}

TEST(BagDicHandle, RefusesOtherLists) {
    ListHandle* plain = nullptr;
    ASSERT_EQ(baglist_create(&plain), 0);
    EXPECT_EQ(bagdic_set(&plain, "k", "v"), -1);
    EXPECT_EQ(bagdic_remove(&plain, "k"), 1);
    EXPECT_EQ(list_count(&plain), 0);
    list_delete(&plain);
    EXPECT_EQ(bagdic_set(&plain, "k", "v"), -1);
    EXPECT_EQ(bagdic_create(nullptr), -1);
}

} // namespace
