#include "base/comma_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommaList, SplitsAtEveryCommaAndUnquotesAllButTheLast) {
    struct Case {
        const char* list;
        std::vector<std::string> want;
    };
    const Case kCases[] = {
        {"", {""}},
        {nullptr, {""}},
        {"A", {"A"}},
        {"A,B", {"A", "B"}},
        {"'a',' b ','c'", {"a", " b ", "'c'"}},
        {" A , B ", {" A ", " B "}},
        {",,", {"", "", ""}},
        {"'',''", {"", "''"}},
        {"',x", {"'", "x"}},
        {"'a,b'", {"'a", "b'"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        EXPECT_EQ(splitcommalist(c.list), c.want);
    }
}

} // namespace
