#include "platform/os/clipboard_format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string NameOf(UINT format) {
    char name[64] = "x";
    const int length = GetClipboardFormatName(format, name, sizeof name);
    return std::string(name, static_cast<std::size_t>(length));
}

TEST(ClipboardFormat, OneIdPerNameInAnyLetterCaseFromC000Up) {
    const UINT first = RegisterClipboardFormat("Test Format A");
    const UINT again = RegisterClipboardFormat("TEST format a");
    const UINT other = RegisterClipboardFormat("Test Format B");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(again, first);
    EXPECT_NE(other, first);
    EXPECT_GE(other, 0xC000u);
    // The name as it was first registered.
    EXPECT_EQ(NameOf(first), "Test Format A");
    EXPECT_EQ(NameOf(other), "Test Format B");

    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
    for (const UINT unnamed : {UINT{CF_TEXT}, UINT{CF_HDROP}, 0xC000u + 5000u})
        EXPECT_EQ(NameOf(unnamed), "") << unnamed;

    // A short buffer takes what fits and a terminator.
    char shortName[5] = "????";
    EXPECT_EQ(GetClipboardFormatName(first, shortName, sizeof shortName), 4);
    EXPECT_STREQ(shortName, "Test");
    EXPECT_EQ(GetClipboardFormatName(first, shortName, 0), 0);
    EXPECT_EQ(GetClipboardFormatName(first, nullptr, 10), 0);
}

TEST(ClipboardFormat, ThreadsRegisteringTheSameNamesAgreeOnTheirIds) {
    constexpr int kThreads = 8;
    std::vector<std::vector<UINT>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 50; ++i)
                seen[static_cast<std::size_t>(t)].push_back(
                    RegisterClipboardFormat(("Shared " + std::to_string(i)).c_str()));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
    EXPECT_EQ(std::set<UINT>(seen[0].begin(), seen[0].end()).size(), 50u);
}

} // namespace
