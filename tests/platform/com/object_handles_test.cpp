#include "platform/com/object_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using platform::com::RegisterObjectHandle;
using platform::com::ResolveObjectHandle;
using platform::com::RevokeObjectHandle;

TEST(ObjectHandles, AHandleResolvesOnlyToItsObjectOfItsKindWhileRegistered) {
    int first = 0, second = 0;
    const LONG a = RegisterObjectHandle(&first, "Thing");
    const LONG b = RegisterObjectHandle(&second, "Thing");
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(ResolveObjectHandle(a, "Thing"), &first);
    EXPECT_EQ(ResolveObjectHandle(b, "Thing"), &second);
    EXPECT_EQ(ResolveObjectHandle(a, "Other"), nullptr);
    EXPECT_EQ(ResolveObjectHandle(a, nullptr), nullptr);
    EXPECT_EQ(ResolveObjectHandle(0, "Thing"), nullptr);
    RevokeObjectHandle(a);
    EXPECT_EQ(ResolveObjectHandle(a, "Thing"), nullptr);
    EXPECT_EQ(ResolveObjectHandle(b, "Thing"), &second);
    RevokeObjectHandle(a); // twice is harmless
    // A new registration does not take the revoked handle.
    const LONG c = RegisterObjectHandle(&first, "Thing");
    EXPECT_NE(c, a);
    RevokeObjectHandle(b);
    RevokeObjectHandle(c);
}

TEST(ObjectHandles, ThreadsRegisterWithoutCollisions) {
    std::vector<LONG> handles[4];
    std::vector<std::thread> threads;
    int object = 0;
    for (auto& list : handles)
        threads.emplace_back([&list, &object] {
            for (int i = 0; i < 1000; ++i)
                list.push_back(RegisterObjectHandle(&object, "Thing"));
        });
    for (auto& t : threads)
        t.join();
    std::vector<LONG> all;
    for (const auto& list : handles)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    for (const LONG handle : all)
        RevokeObjectHandle(handle);
}

} // namespace
