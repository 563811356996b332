/*
 * Checks the conversions between type text and kind number, which are not inverses: kinds 1, 2 and
 * 3 become "A", but "A" reads back as 1.
 */
#include "configuration/config_record.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigRecordTest, TypeLettersAndKinds) {
    struct Text {
        const char* type;
        int kind;
    };
    // "Ax" is judged by its first letter, and " C" is unknown because it starts with a blank.
    for (const Text& t : {Text{"C", 0}, Text{"c", 0}, Text{"A", 1}, Text{"a", 1}, Text{"X", 4},
                          Text{"", 4}, Text{" C", 4}, Text{"Ax", 1}}) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(TypeTextToKind(t.type), t.kind);
    }
    struct Kind {
        int kind;
        const char* text;
    };
    for (const Kind& k : {Kind{0, "C"}, Kind{1, "A"}, Kind{2, "A"}, Kind{3, "A"},
                          Kind{4, "Unknown"}, Kind{-1, "Unknown"}}) {
        SCOPED_TRACE(k.kind);
        EXPECT_STREQ(KindToTypeText(k.kind), k.text);
    }
}

} // namespace
