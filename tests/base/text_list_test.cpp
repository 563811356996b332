#include "base/text_list.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    for (int i = 0; i < textlist_count(id); ++i)
        items.push_back(textlist_item(id, i));
    return items;
}

TEST(TextList, ReadsNamedListsWithProcessWideIds) {
    WriteFile("colors.txt", "comment before the first list\r\n"
                            "[Colors] rest of the header is ignored\r\n"
                            "3\r\n"
                            "red\r\n"
                            "\r\n"
                            "[blue]\r\n"
                            "[Sizes]\n"
                            "2\n"
                            "  small \n"
                            "large");
    WriteFile("more.txt", "[EMPTY]\r0\r[colors]\f1\fcyan\n");

    const int colors = textlist_find("colors.txt", "colors");
    EXPECT_EQ(colors, 1);
    EXPECT_EQ(Items(colors), (std::vector<std::string>{"red", "", "[blue]"}));
    EXPECT_EQ(textlist_item(colors, 3), nullptr);
    EXPECT_EQ(textlist_item(colors, -1), nullptr);
    const int sizes = textlist_find("colors.txt", "SIZES");
    EXPECT_EQ(sizes, 2);
    EXPECT_EQ(Items(sizes), (std::vector<std::string>{"  small ", "large"}));

    // The next file's lists continue the ids; an empty list can be found.
    EXPECT_EQ(textlist_find("more.txt", "Empty"), 3);
    EXPECT_EQ(textlist_count(3), 0);
    EXPECT_EQ(textlist_find("more.txt", "COLORS"), 4);
    EXPECT_EQ(Items(4), (std::vector<std::string>{"cyan"}));
    ASSERT_NE(textlist_byid(4), nullptr);
    EXPECT_EQ(textlist_byid(4)->size(), 1u);

    for (const int unknown : {0, -1, 5}) {
        EXPECT_EQ(textlist_count(unknown), 0) << unknown;
        EXPECT_EQ(textlist_item(unknown, 0), nullptr) << unknown;
        EXPECT_EQ(textlist_byid(unknown), nullptr) << unknown;
    }
}

TEST(TextList, DropsListsThatDoNotComplete) {
    struct Case {
        const char* text;
        const char* name;
        int count; // -1: no such list
    };
    const Case kCases[] = {
        {"[A]", "A", -1},                   // the file ends before the count
        {"[A]\n3\nx\ny\n", "A", -1},        // fewer items than counted
        {"[A\n1\nx\n", "A", -1},            // no "]": no header
        {"[A]\nnone\n[B]\n1\nb\n", "A", 0}, // a count that is no number: empty
        {"[A]\nnone\n[B]\n1\nb\n", "B", 1}, // ... and the next header is read
        {"[A]\n-2\n[B]\n1\nb\n", "B", 1},   // a negative count swallows nothing
        {"[A]\n +2 items\nx\ny\n", "A", 2}, // blanks and sign before the digits
    };
    int fileNumber = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string path = "case" + std::to_string(++fileNumber) + ".txt";
        WriteFile(path, c.text);
        const int id = textlist_find(path.c_str(), c.name);
        if (c.count < 0) {
            EXPECT_EQ(id, 0);
        } else {
            EXPECT_NE(id, 0);
            EXPECT_EQ(textlist_count(id), c.count);
        }
    }
}

TEST(TextList, ReadsAFileOnceUnderAnyOfItsNames) {
    std::filesystem::create_directory("lists");
    WriteFile("lists/Choice.txt", "[ONE]\n1\nfirst\n");
    EXPECT_EQ(textlist_findfile("lists/Choice.txt"), nullptr);
    EXPECT_EQ(textlist_find("lists/Choice.txt", "one"), 1);
    const TextListFile* file = textlist_findfile("LISTS\\choice.TXT");
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(textlist_findname("lists\\CHOICE.txt", "One"), 1);

    // Once loaded, the file is not read again: neither for a name it lacks nor after a change.
    WriteFile("lists/Choice.txt", "[TWO]\n1\nsecond\n");
    EXPECT_EQ(textlist_find("lists/Choice.txt", "two"), 0);
    EXPECT_EQ(textlist_find("LISTS/CHOICE.TXT", "one"), 1);

    // A file that cannot be read is logged and gives nothing.
    EXPECT_EQ(textlist_find("missing.txt", "one"), 0);
    EXPECT_EQ(textlist_load("missing.txt"), -1);
    EXPECT_NE(ReadFile("errlog.err").find("missing.txt : No such file or directory"),
              std::string::npos);

    textlist_freeall();
    EXPECT_EQ(textlist_findfile("lists/Choice.txt"), nullptr);
    EXPECT_EQ(textlist_count(1), 0);
    // Ids go on after the lists were freed.
    EXPECT_EQ(textlist_find("lists/Choice.txt", "two"), 2);
}

} // namespace
