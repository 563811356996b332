#include "dataobjects/ado_type_class.h"
#include "dataobjects/comma_list.h"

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

TEST(AdoTypeClass, NumericCodes) {
    for (int type = -1; type < 300; ++type) {
        const bool numeric = type == 4 || type == 5 || type == 14 || type == 131 || type == 139;
        EXPECT_EQ(is_ado_numeric(type), numeric) << type;
    }
}

} // namespace
