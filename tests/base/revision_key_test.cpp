#include "base/revision_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kBlankLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST(RevisionKeyTest, Increments) {
    struct Case {
        const char* key;
        const char* alphabet;
        const char* want;
    };
    const Case kCases[] = {
        {"AZ", kLetters, "BA"},      {"ZZ", kLetters, "AA"},      {"A1Z", kLetters, "B1A"},
        {" A", kBlankLetters, " B"}, {" Z", kBlankLetters, "AA"}, {"ZZ", kBlankLetters, "AA"},
        {"  ", kBlankLetters, " A"}, {"09", "0123456789", "10"},  {"99", "0123456789", "00"},
        {"", kLetters, ""},          {"-", kLetters, "A"},        {"AB", " ", "AB"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.key << "\" over \"" << c.alphabet << '"');
        std::string key = c.key;
        EXPECT_EQ(key.data(), str_increment(nullptr, key.data(), c.alphabet));
        EXPECT_EQ(c.want, key);
    }
}

TEST(RevisionKeyTest, BlankAlphabetGrowsIntoTheBlankPlace) {
    std::vector<std::string> want;
    for (char c = 'A'; c <= 'Z'; ++c)
        want.push_back(std::string(" ") + c);
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            want.push_back(std::string(1, a) + b);
    want.push_back("AA");

    char key[] = "  ";
    for (const std::string& next : want) {
        str_increment(nullptr, key, kBlankLetters);
        ASSERT_EQ(next, key);
    }
}

TEST(RevisionKeyTest, CopiesIntoTheDestination) {
    char source[] = "AZ";
    char destination[8] = "xxxxxxx";
    EXPECT_EQ(destination, str_increment(destination, source, kLetters));
    EXPECT_STREQ("BA", destination);
    EXPECT_STREQ("AZ", source);
    EXPECT_EQ(source, str_increment(source, source, kLetters));
    EXPECT_STREQ("BA", source);
    EXPECT_EQ(nullptr, str_increment(destination, nullptr, kLetters));
}

} // namespace
