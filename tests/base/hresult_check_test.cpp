#include "base/hresult_check.h"

#include <gtest/gtest.h>

namespace {

TEST(HResultCheck, ThrowsFailuresAsLong) {
    struct Case {
        HRESULT hr;
        bool throws;
    };
    for (const Case& c : {Case{S_OK, false}, Case{S_FALSE, false}, Case{E_FAIL, true},
                          Case{E_POINTER, true}, Case{MakeHResult(0x80040201u), true}}) {
        SCOPED_TRACE(c.hr);
        HResultCheck check;
        try {
            check = c.hr;
            EXPECT_FALSE(c.throws);
            check.ThrowIfFailed();
        } catch (long thrown) {
            EXPECT_TRUE(c.throws);
            EXPECT_EQ(thrown, c.hr);
        }
        if (c.throws) {
            EXPECT_THROW(check.ThrowIfFailed(), long) << "the stored value stays the failure";
        }
    }
}

} // namespace
