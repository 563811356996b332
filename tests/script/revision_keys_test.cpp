// Revision keys: their order, the ranges the key-generation attribute names, and the key after a
// key in each range, carries, growth and characters outside the alphabet included.
#include "script/revision_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RevisionKeys, LongerRevisionsStandAboveAndCaseDoesNotCount) {
    struct Case {
        const char* a;
        const char* b;
        bool above;
    };
    const Case kCases[] = {
        {"AA", "Z", true}, {"Z", "AA", false}, {"B", "a", true},
        {"b", "A", true},  {"a", "A", false},  {"10", "9", true},
        {"A", "", true},   {"", "", false},    {"0100", "099", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(revision_above(c.a, c.b), c.above) << c.a << " above " << c.b;
}

TEST(RevisionKeys, TheRangeComesFromTheAttributesFirstCharacter) {
    struct Case {
        const char* attribute;
        char range;
        const char* start;
    };
    const Case kCases[] = {
        {"A", 'A', "A"},    {"a-z", 'a', "a"}, {"X", 'X', "1"}, {"x", 'x', "1"},
        {"0..9", '0', "1"}, {"", 'A', "A"},    {"9", 'A', "A"}, {" A", 'A', "A"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(revision_range(c.attribute), c.range) << "'" << c.attribute << "'";
        EXPECT_STREQ(revision_default_start(revision_range(c.attribute)), c.start) << c.attribute;
    }
}

TEST(RevisionKeys, TheNextKeyCountsInTheRange) {
    struct Case {
        char range;
        const char* revision;
        const char* next;
    };
    const Case kCases[] = {
        // Letters: an odometer that grows in front.
        {'A', "A", "B"},
        {'A', "AZ", "BA"},
        {'A', "Z", "AA"},
        {'A', "ZZ", "AAA"},
        {'A', "", "A"},
        {'a', "az", "ba"},
        {'a', "z", "aa"},
        // A character outside the alphabet turns into its first and stops the carry.
        {'A', "a", "A"},
        {'A', "A-B", "A-C"},
        {'A', "A-Z", "AAA"},
        {'A', "1Z", "AA"},
        {'a', "B", "a"},
        // Digits and letters.
        {'X', "9", "A"},
        {'X', "Z", "00"},
        {'X', "1Z", "20"},
        {'x', "9", "a"},
        {'x', "z", "00"},
        // Decimal numbers keep their length with leading characters.
        {'0', "9", "10"},
        {'0', "09", "10"},
        {'0', "0099", "0100"},
        {'0', "007", "008"},
        {'0', "", "1"},
        {'0', "12A", "113"},
        {'0', "99999999999999999999999999", "100000000000000000000000000"},
        {'0', "00000000000000000000000000000009", "00000000000000000000000000000010"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(revision_successor(c.revision, c.range), c.next)
            << c.range << " after '" << c.revision << "'";
}

} // namespace
