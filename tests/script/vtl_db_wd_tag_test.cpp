/*
 * Checks that a raw pointer passes as a context only if it starts with the nine tag characters and
 * their NUL.
 */
#include "script/vtl_db_wd_tag.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(VtlDbWdTag, OnlyTheTenBytesWithTheirNulMakeAContext) {
    char tagged[32] = "VTL_DB_WD";
    std::memcpy(tagged + 10, "rest", 5);
    // The X stands at offset nine, where the NUL belongs; everything before it matches.
    char unterminated[32] = "VTL_DB_WDX";
    struct Case {
        const char* name;
        const void* context;
        bool want;
    };
    const Case kCases[] = {
        {"tag, NUL and more", tagged, true}, {"tag without its NUL", unterminated, false},
        {"a shorter text", "VTL_DB", false}, {"another tag", "VTL_DB_XX", false},
        {"empty text", "", false},           {"null", nullptr, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(script::is_vtl_db_wd(c.context), c.want) << c.name;
}

} // namespace
