#include "platform/os/drop_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A block of exactly these bytes.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    if (!bytes.empty())
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    return block;
}

// The 20-byte header with the names offset and the wide flag.
std::string Header(DWORD offset, bool wide) {
    DROPFILES header{offset, {0, 0}, FALSE, wide ? TRUE : FALSE};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += "[" + name + "]";
    return text;
}

TEST(DropFiles, ABlockGivesBackItsNamesAndIsSizedForThem) {
    const std::string longPath = "/" + std::string(600, 'd') + "/file.txt";
    struct Case {
        std::vector<std::string> names;
        std::size_t size;
    } const kCases[] = {
        {{"/tmp/a.txt"}, 21 + 260},
        {{"/a", "/b c", "/\xe4.txt"}, 21 + 3 * 260},
        {{}, 21},
        // A Linux path longer than the shell's 260 characters still fits.
        {{longPath, "/x"}, 20 + longPath.size() + 1 + 3 + 1},
    };
    for (const Case& c : kCases) {
        HGLOBAL block = platform::os::NewDropFilesBlock(c.names);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), c.size) << Joined(c.names);
        EXPECT_EQ(Joined(platform::os::DropFileNames(block)), Joined(c.names));
        EXPECT_EQ(DragQueryFile(block, 0xFFFFFFFF, nullptr, 0), c.names.size());
        GlobalFree(block);
    }
}

TEST(DropFiles, QueriesGiveCountLengthAndNamesCutToTheBuffer) {
    HGLOBAL block = platform::os::NewDropFilesBlock({"/tmp/first.txt", "/second"});
    char buffer[8] = "";
    EXPECT_EQ(DragQueryFile(block, 0, nullptr, 0), 14u);
    EXPECT_EQ(DragQueryFile(block, 1, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "/second");
    EXPECT_EQ(DragQueryFile(block, 0, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "/tmp/fi");
    EXPECT_EQ(DragQueryFile(block, 2, buffer, sizeof buffer), 0u);
    EXPECT_EQ(DragQueryFile(block, 0, buffer, 0), 0u);
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
    GlobalFree(block);
}

TEST(DropFiles, BlocksFromOutsideAreReadWithinTheirBounds) {
    const std::string wideNames = std::string("/\0w\0\xe4\0\0\0/\0z\0\0\0\0\0", 16);
    struct Case {
        const char* what;
        std::string bytes;
        const char* names;
    } const kCases[] = {
        {"two names", Header(20, false) + std::string("/a\0/b\0\0", 7), "[/a][/b]"},
        {"names further on", Header(24, false) + std::string("xxxx/a\0\0", 8), "[/a]"},
        {"names offset past the block", Header(500, false) + std::string("/a\0\0", 4), ""},
        {"names offset at the block's end", Header(24, false) + std::string("/a\0\0", 4), ""},
        {"a name without terminator", Header(20, false) + std::string("/a\0/bcd", 7), "[/a]"},
        {"no list end", Header(20, false) + std::string("/a\0", 3), "[/a]"},
        {"no names", Header(20, false) + std::string("\0", 1), ""},
        {"nothing after the header", Header(20, false), ""},
        {"a short header", std::string("\x14\0\0\0", 4), ""},
        {"wide names", Header(20, true) + wideNames, "[/w\xe4][/z]"},
        {"a wide name cut in a character", Header(20, true) + std::string("/\0w\0x", 5), ""},
    };
    for (const Case& c : kCases) {
        HGLOBAL block = BlockOf(c.bytes);
        EXPECT_EQ(Joined(platform::os::DropFileNames(block)), c.names) << c.what;
        GlobalFree(block);
    }
}

} // namespace
