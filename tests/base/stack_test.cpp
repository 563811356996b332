#include "base/stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Stack, PushPopAndTop) {
    StackHeader* stack = stack_new();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack_top(stack), nullptr);
    EXPECT_EQ(stack_pop(stack), -4);
    EXPECT_EQ(stack_push(stack, "one", -1), 0);
    const char bytes[3] = {'t', '\0', 'w'};
    EXPECT_EQ(stack_push(stack, bytes, 3), 0);
    const char* top = static_cast<const char*>(stack_top(stack));
    EXPECT_EQ(std::memcmp(top, bytes, 3), 0);
    EXPECT_EQ(top[3], '\0') << "a NUL follows the data";
    EXPECT_EQ(stack_pop(stack), 0);
    EXPECT_STREQ(static_cast<const char*>(stack_top(stack)), "one");
    EXPECT_EQ(stack_pop(stack), 0);
    EXPECT_EQ(stack_pop(stack), -4);
    EXPECT_EQ(stack_delete(stack), 0);
}

TEST(Stack, ContainsMatchesPrefixesButNocaseNeedsTheLength) {
    StackHeader stack;
    stack_init(&stack);
    stack_push(&stack, "ab", -1);
    stack_push(&stack, "dir/file", -1);
    struct Case {
        const char* data;
        int contains;
    };
    for (const Case& c : {Case{"abc", 1}, Case{"ab", 1}, Case{"a", 0}, Case{"AB", 0},
                          Case{"dir/file.txt", 1}, Case{"x", 0}}) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(stack_contains(&stack, c.data), c.contains);
    }
    struct NocaseCase {
        const char* text;
        int n;
        int contains;
    };
    for (const NocaseCase& c :
         {NocaseCase{"abc", 3, 0}, NocaseCase{"AB", -1, 1}, NocaseCase{"abc", 2, 1},
          NocaseCase{"DIR\\FILE", -1, 1}, NocaseCase{"dir/fil", -1, 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stack_contains_nocase(&stack, c.text, c.n), c.contains);
    }
    EXPECT_EQ(stack_clear(&stack), 0);
    EXPECT_EQ(stack_contains(&stack, "ab"), 0);
}

TEST(Stack, ForeachVisitsFromTheTopAndStopsAtNonZero) {
    StackHeader stack;
    stack_init(&stack);
    for (const char* text : {"first", "second", "third"})
        stack_push(&stack, text, -1);
    std::vector<std::string> seen;
    auto collect = [](const void* data, int size, void* user) {
        static_cast<std::vector<std::string>*>(user)->emplace_back(static_cast<const char*>(data),
                                                                   static_cast<std::size_t>(size));
        return 0;
    };
    EXPECT_EQ(stack_foreach(&stack, collect, &seen), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"third", "second", "first"}));
    auto stopAtSecond = [](const void* data, int, void*) {
        return std::strcmp(static_cast<const char*>(data), "second") == 0 ? 7 : 0;
    };
    EXPECT_EQ(stack_foreach(&stack, stopAtSecond, nullptr), 7);
    stack_clear(&stack);
}

TEST(Stack, ForeignRecordsAndNullArgumentsAreRefused) {
    struct Foreign {
        char tag[4];
        void* words[2];
    };
    Foreign foreign{{'L', 'I', 'S', 'T'}, {nullptr, nullptr}};
    auto* notStack = reinterpret_cast<StackHeader*>(&foreign);
    for (StackHeader* stack : {notStack, static_cast<StackHeader*>(nullptr)}) {
        SCOPED_TRACE(stack ? "untagged" : "null");
        EXPECT_EQ(stack_push(stack, "x", -1), -2);
        EXPECT_EQ(stack_pop(stack), -2);
        EXPECT_EQ(stack_top(stack), nullptr);
        EXPECT_EQ(stack_contains(stack, "x"), -2);
        EXPECT_EQ(stack_contains_nocase(stack, "x", -1), -2);
        EXPECT_EQ(stack_foreach(
                      stack, [](const void*, int, void*) { return 0; }, nullptr),
                  -2);
        EXPECT_EQ(stack_clear(stack), -2);
        EXPECT_EQ(stack_delete(stack), -2);
    }
    EXPECT_EQ(std::memcmp(foreign.tag, "LIST", 4), 0);
    EXPECT_EQ(foreign.words[0], nullptr);

    StackHeader stack;
    stack_init(&stack);
    EXPECT_EQ(stack_push(&stack, nullptr, 3), -3);
    EXPECT_EQ(stack_contains(&stack, nullptr), -3);
    EXPECT_EQ(stack_contains_nocase(&stack, nullptr, 1), -3);
    EXPECT_EQ(stack_foreach(&stack, nullptr, nullptr), -3);
}

} // namespace
