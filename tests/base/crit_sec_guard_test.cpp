#include "base/crit_sec_guard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

BOOL TryFromOtherThread(CRITICAL_SECTION* section) {
    BOOL entered = FALSE;
    std::thread([&] {
        entered = TryEnterCriticalSection(section);
        if (entered)
            LeaveCriticalSection(section);
    }).join();
    return entered;
}

TEST(CritSecGuard, HoldsTheSectionForItsScopeAndNests) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    {
        CritSecGuard outer(&section);
        {
            CritSecGuard inner(&section); // the owner enters again
            EXPECT_FALSE(TryFromOtherThread(&section));
        }
        EXPECT_FALSE(TryFromOtherThread(&section)) << "the outer guard still holds it";
    }
    EXPECT_TRUE(TryFromOtherThread(&section));
    CritSecGuard none(nullptr);
    DeleteCriticalSection(&section);
}

} // namespace
