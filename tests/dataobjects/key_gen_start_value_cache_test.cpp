// The folder's start-value cache: hits, blank values, the pruning of large groups at a miss and
// the dump text.
#include "dataobjects/key_gen_start_value_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The digits are ASCII, so widening them one by one gives the same text in UTF-16.
std::u16string Number(int i) {
    const std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// Narrows the UTF-16 text character by character, which keeps it intact only while the names
// stored by the tests are ASCII.
std::string Dump(const KeyGenStartValueCache& cache) {
    std::u16string text;
    cache.Dump(text);
    return std::string(text.begin(), text.end());
}

TEST(KeyGenStartValueCacheTest, HitsOnlyValuesWithContent) {
    KeyGenStartValueCache cache;
    std::u16string value = u"untouched";
    EXPECT_FALSE(cache.Lookup(u"NAME", u"X", u"A", value));
    EXPECT_EQ(Dump(cache), "  KeyGenStartValueCache: (No KeyGen cache entries)");

    // Storing a value without visible content must leave the lookup a miss, as if nothing had been
    // stored.
    cache.Store(u"NAME", u"X", u"A", u" \t\x01 "); // only blanks and control characters
    EXPECT_FALSE(cache.Lookup(u"NAME", u"X", u"A", value));
    cache.Store(u"NAME", u"X", u"A", u"A1");
    cache.Store(u"NAME", u"X", u"B", u"B1");
    cache.Store(u"NAME,REV", u"0:4:4:1", u"DOC-0000", u"DOC-0001");
    EXPECT_TRUE(cache.Lookup(u"NAME", u"X", u"A", value));
    EXPECT_EQ(value, u"A1");
    EXPECT_FALSE(cache.Lookup(u"NAME", u"x", u"A", value))
        << "the generation type is part of the group";
    EXPECT_FALSE(cache.Lookup(u"NAME", u"X", u"C", value));
    // Storing under the same names, type and start value replaces A1 instead of adding an entry,
    // so the dump below still counts two for NAME|X: A and B.
    cache.Store(u"NAME", u"X", u"A", u"A2");
    EXPECT_TRUE(cache.Lookup(u"NAME", u"X", u"A", value));
    EXPECT_EQ(value, u"A2");
    // The expected order is that of the joined names, in which ',' sorts before '|', and not the
    // order of storing.
    EXPECT_EQ(Dump(cache), "  KeyGenStartValueCache: NAME,REV|0:4:4:1(1); NAME|X(2); ");
}

TEST(KeyGenStartValueCacheTest, LargeGroupsOfFewHitsArePrunedAtAMiss) {
    // The cases lie on both sides of two limits: 100 entries stay without a hit where 101 go, and
    // in a group of 101 an entry hit twice goes while one hit 3 times stays.
    struct Case {
        const char* name;
        int entries;
        int hits;          // of every entry
        int hitsOfEntry0;  // of the first entry, when not hits
        const char* after; // the dump after a miss
    } kCases[] = {
        {"101 never hit: gone", 101, 0, 0, "  KeyGenStartValueCache: (No KeyGen cache entries)"},
        {"100 never hit: kept", 100, 0, 0, "  KeyGenStartValueCache: G|X(100); "},
        {"101 hit 5 times each: kept", 101, 5, 5, "  KeyGenStartValueCache: G|X(101); "},
        {"150, one hit 300 times: the one kept", 150, 0, 300, "  KeyGenStartValueCache: G|X(1); "},
        {"101 hit twice, one 3 times: the one kept", 101, 2, 3,
         "  KeyGenStartValueCache: G|X(1); "},
        {"101 hit 3 times each: kept", 101, 3, 3, "  KeyGenStartValueCache: G|X(101); "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        KeyGenStartValueCache cache;
        std::u16string value;
        for (int i = 0; i < c.entries; ++i) {
            cache.Store(u"G", u"X", Number(i), u"K" + Number(i));
            const int hits = i == 0 ? c.hitsOfEntry0 : c.hits;
            // These lookups all hit, so the group reaches its full size and its hit counts before
            // the miss below gives the occasion to prune.
            for (int h = 0; h < hits; ++h)
                cache.Lookup(u"G", u"X", Number(i), value);
        }
        EXPECT_FALSE(cache.Lookup(u"G", u"X", u"missing", value));
        EXPECT_EQ(Dump(cache), c.after);
    }
}

} // namespace
