#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SessionSelectionCache, CapacityIsAWholeNumberUpTo2000Else200) {
    struct Case {
        const char* value;
        int want;
    };
    const Case kCases[] = {
        {nullptr, 200}, {"0", 0},      {"150", 150}, {" 7 ", 7},
        {"2000", 2000}, {"2001", 200}, {"-1", 200},  {"x", 200},
        {"12x", 200},   {"", 200},     {"   ", 200}, {"99999999999999999999", 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        if (c.value != nullptr)
            session->GetEnvironment().put((std::string("SELECTION_CACHE_LEN=") + c.value).c_str());
        EXPECT_EQ(session->GetSelectionCacheCapacity(), c.want);
        CSelectionCache* cache = session->GetSelectionCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(session->GetSelectionCache(), cache) << "the cache is made once";
    }
}

} // namespace
