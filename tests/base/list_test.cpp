#include "base/list.h"

#include "base/arr_list.h"
#include "base/bag_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

int CompareInt(const void* key, const void* element, void*) {
    return std::memcmp(key, element, sizeof(int));
}

struct Kind {
    const char* name;
    int (*create)(ListHandle**);
};

int CreateArray(ListHandle** list) {
    return array_create(list, sizeof(int));
}

const Kind kKinds[] = {{"ArrList", CreateArray}, {"BagList", baglist_create}};

TEST(List, BothKindsThroughTheListFunctions) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ListHandle* list = nullptr;
        ASSERT_EQ(kind.create(&list), 0);
        EXPECT_EQ(list_count(&list), 0);
        EXPECT_EQ(list_get(&list, 0), nullptr);
        for (int value : {10, 20, 30, 40})
            ASSERT_EQ(list_append(&list, &value, sizeof value), 0);
        EXPECT_EQ(list_count(&list), 4);
        EXPECT_EQ(*static_cast<int*>(list_get(&list, 2)), 30);
        EXPECT_EQ(list_get(&list, 4), nullptr);
        EXPECT_EQ(list_get(&list, -1), nullptr);

        // A match on the first element and no match both give 0.
        const int first = 10, third = 30, missing = 99;
        EXPECT_EQ(list_find(&list, &third, nullptr, CompareInt), 2);
        EXPECT_EQ(list_find(&list, &first, nullptr, CompareInt), 0);
        EXPECT_EQ(list_find(&list, &missing, nullptr, CompareInt), 0);
        EXPECT_EQ(list_find(&list, nullptr, nullptr, CompareInt), 0);
        EXPECT_EQ(list_find(&list, &third, nullptr, nullptr), 0);

        // Removing during a walk: the walk goes on with the element after the removed one.
        ListIter iter;
        ASSERT_EQ(list_first(&iter, &list), 0);
        ASSERT_EQ(*static_cast<int*>(list_next(&iter)), 10);
        ASSERT_EQ(*static_cast<int*>(list_next(&iter)), 20);
        EXPECT_EQ(list_remove(&iter), 0);
        EXPECT_EQ(*static_cast<int*>(list_next(&iter)), 30);
        EXPECT_EQ(*static_cast<int*>(list_next(&iter)), 40);
        EXPECT_EQ(list_next(&iter), nullptr);
        EXPECT_EQ(list_next(&iter), nullptr);
        EXPECT_EQ(list_count(&list), 3);

        EXPECT_EQ(list_delete(&list), 0);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(list_delete(&list), -1);
    }
}

TEST(List, InvalidHandlesAreRefusedUntouched) {
    struct Foreign {
        char tag[4];
        const void* ops;
        void* data;
    };
    Foreign foreign{{'S', 'T', 'C', 'K'}, nullptr, nullptr};
    ListOps badTable{};
    std::memcpy(badTable.tag, "Lisx", 4);
    ListHandle noTable{{'L', 'I', 'S', 'T'}, nullptr, nullptr};
    ListHandle wrongTable{{'L', 'I', 'S', 'T'}, &badTable, nullptr};
    ListHandle* null = nullptr;
    ListHandle* untagged = reinterpret_cast<ListHandle*>(&foreign);
    ListHandle* fresh = list_new();
    ListHandle* tableless = &noTable;
    ListHandle* wrong = &wrongTable;
    struct Case {
        const char* what;
        ListHandle** list;
    };
    const int value = 1;
    for (const Case& c : {Case{"null address", nullptr}, Case{"null handle", &null},
                          Case{"untagged", &untagged}, Case{"new, no table", &fresh},
                          Case{"no table", &tableless}, Case{"foreign table", &wrong}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list_count(c.list), -1);
        EXPECT_EQ(list_append(c.list, &value), -1);
        EXPECT_EQ(list_get(c.list, 0), nullptr);
        EXPECT_EQ(list_find(c.list, &value, nullptr, CompareInt), 0);
        ListIter iter;
        iter.handle = c.list;
        EXPECT_EQ(list_next(&iter), nullptr);
        EXPECT_EQ(list_remove(&iter), -1);
        EXPECT_EQ(list_first(&iter, c.list), -1);
        EXPECT_EQ(iter.handle, nullptr);
        EXPECT_EQ(list_delete(c.list), -1);
    }
    EXPECT_EQ(std::memcmp(foreign.tag, "STCK", 4), 0);
    EXPECT_EQ(list_first(nullptr, &fresh), -1);
    EXPECT_EQ(list_next(nullptr), nullptr);
    EXPECT_EQ(list_remove(nullptr), -1);
    std::free(fresh);

    ListHandle* list = nullptr;
    ASSERT_EQ(baglist_create(&list), 0);
    EXPECT_EQ(list_append(&list, nullptr, 4), -1);
    EXPECT_EQ(list_count(&list), 0);
    list_delete(&list);
}

} // namespace
