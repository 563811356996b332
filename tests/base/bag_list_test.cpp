#include "base/bag_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(BagList, OperationsOfTheTable) {
    ListHandle* list = nullptr;
    ASSERT_EQ(baglist_create(&list), 0);
    const ListOps* ops = list->operations;
    EXPECT_STREQ(ops->type_tag(), "BAG");
    EXPECT_EQ(ops->storage_size(list), 64);
    for (const char* text : {"alpha", "beta", "gamma"})
        ASSERT_EQ(list_append(&list, text), 0) << "a text with its NUL";

    ListIter iter;
    list_first(&iter, &list);
    EXPECT_STREQ(static_cast<const char*>(list_next(&iter)), "alpha");
    EXPECT_EQ(ops->element_size(&iter), 8);
    EXPECT_EQ(ops->previous(&iter), nullptr);
    EXPECT_EQ(ops->insert(&iter, "x", 1), -1);
    EXPECT_EQ(ops->swap(&iter, &iter), -1);
    EXPECT_EQ(ops->fill_to(list, 5, "x"), -1);

    // Appends that move the buffer do not lose the walk.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(list_append(&list, "more and more text"), 0);
    EXPECT_STREQ(static_cast<const char*>(list_next(&iter)), "beta");
    EXPECT_EQ(list_remove(&iter), 0);
    EXPECT_EQ(ops->current(&iter), nullptr);
    EXPECT_STREQ(static_cast<const char*>(list_next(&iter)), "gamma");
    EXPECT_EQ(list_count(&list), 52);
    EXPECT_STREQ(static_cast<const char*>(list_get(&list, 1)), "gamma");

    EXPECT_EQ(ops->set_mode(list, 1), 0);
    EXPECT_EQ(ops->get_mode(list), 1);
    const long before = ops->storage_size(list);
    EXPECT_EQ(ops->shrink(list), 0);
    EXPECT_LT(ops->storage_size(list), before);
    EXPECT_STREQ(static_cast<const char*>(list_get(&list, 0)), "alpha");
    EXPECT_EQ(ops->storage_size_with(list, [](const void*) { return 1L; }),
              ops->storage_size(list) + 52);
    EXPECT_EQ(ops->reset(list), 0);
    EXPECT_EQ(list_count(&list), 0);
    EXPECT_EQ(list_delete(&list), 0);
}

TEST(BagList, ACopiedTableMakesAnotherKind) {
    static ListOps dictionaryOps = BagListOps;
    dictionaryOps.type_tag = [] { return "BAGD"; };
    ListHandle* list = nullptr;
    ASSERT_EQ(baglist_create(&list), 0);
    list->operations = &dictionaryOps;
    EXPECT_STREQ(list->operations->type_tag(), "BAGD");
    ASSERT_EQ(list_append(&list, "k=v"), 0);
    EXPECT_STREQ(static_cast<const char*>(list_get(&list, 0)), "k=v");
    EXPECT_EQ(list_delete(&list), 0);
}

} // namespace
