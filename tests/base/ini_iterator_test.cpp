#include "base/ini_iterator.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::WriteFile;

std::vector<std::string> Walk(IniIterator& it) {
    std::vector<std::string> items;
    for (const char* item = it.Next(); item; item = it.Next())
        items.push_back(item);
    return items;
}

TEST(IniIteratorTest, SectionsAndEntries) {
    WriteFile("it.ini", "[A]\nk1=v1\nlong key name=v=2\n[B]\nk3=\n");
    IniFile ini("it.ini", 1);

    IniIterator sections(&ini);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Walk(sections));

    IniIterator entries(&ini, "a");
    ASSERT_STREQ("k1=v1", entries.Next());
    EXPECT_STREQ("k1", entries.Key());
    EXPECT_STREQ("v1", entries.Value());
    ASSERT_STREQ("long key name=v=2", entries.Next());
    EXPECT_STREQ("long key name", entries.Key());
    EXPECT_STREQ("v=2", entries.Value());
    EXPECT_STREQ("long key name=v=2", entries.Text());
    EXPECT_EQ(nullptr, entries.Next());

    EXPECT_STREQ("k3=", entries.SelectSection("B"));
    EXPECT_STREQ("k3", entries.Key());
    EXPECT_STREQ("", entries.Value());
    EXPECT_EQ(nullptr, entries.Next()) << "after a switch Next gives the second item";

    EXPECT_STREQ("A", entries.SelectSections());
    EXPECT_STREQ("A", entries.Key());
    EXPECT_STREQ("A", entries.Value());
    EXPECT_STREQ("B", entries.Next());
    EXPECT_EQ(nullptr, entries.Next());

    entries.Reset();
    EXPECT_EQ(nullptr, entries.Next());
    EXPECT_EQ(nullptr, entries.Text());
}

TEST(IniIteratorTest, EmptyAndInvalidFilesGiveNothing) {
    IniFile empty("none.ini");
    IniIterator sections(&empty);
    EXPECT_EQ(nullptr, sections.Next());

    IniFile invalid("");
    IniIterator on_invalid(&invalid);
    EXPECT_EQ(nullptr, on_invalid.Next());
    EXPECT_EQ(nullptr, on_invalid.SelectSections());
    EXPECT_EQ(nullptr, on_invalid.Key());

    IniIterator on_null(nullptr, "S");
    EXPECT_EQ(nullptr, on_null.Next());

    WriteFile("one.ini", "[S]\nk=v\n");
    IniFile one("one.ini", 1);
    IniIterator missing_section(&one, "T");
    EXPECT_EQ(nullptr, missing_section.Next());
}

} // namespace
