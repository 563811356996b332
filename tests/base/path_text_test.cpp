#include "base/path_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PathText, BasenamePtr) {
    struct Case {
        const char* path;
        const char* want;
    };
    const Case kCases[] = {
        {"C:\\dir\\file.txt", "file.txt"},
        {"dir/sub/f", "f"},
        {"C:f", "f"},
        {"plain", "plain"},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        const char* got = basename_ptr(c.path);
        EXPECT_STREQ(got, c.want);
        EXPECT_EQ(got + strlen(got), c.path + strlen(c.path)); // a position inside the path
    }
    EXPECT_EQ(basename_ptr(nullptr), nullptr);
}

TEST(PathText, FileExtAndStripExt) {
    struct Case {
        const char* path;
        const char* ext;
        const char* stripped;
    };
    const Case kCases[] = {
        {"a.txt", "txt", "a"},
        {"dir.d/file", "", "dir.d/file"}, // the directory's dot does not count
        {"x.dwg.12", "dwg.12", "x"},      // two dots and a number: a numbered version
        {"a.dwg.3", "dwg.3", "a"},
        {"x.y.z1", "z1", "x.y"},
        {"a.b.c.d", "d", "a.b.c"},
        {"a.b.", "b.", "a"},
        {"a.", "", "a."},
        {"a", "", "a"},
        {"C:\\v1.0\\doc.tar.gz", "gz", "C:\\v1.0\\doc.tar"},
        {"", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        const char* ext = file_ext(c.path);
        EXPECT_STREQ(ext, c.ext);
        EXPECT_EQ(ext + strlen(ext), c.path + strlen(c.path));

        std::string in_place = c.path;
        EXPECT_EQ(strip_ext(in_place.data(), in_place.data()), in_place.data());
        EXPECT_STREQ(in_place.c_str(), c.stripped);
        char dst[64] = "garbage";
        EXPECT_EQ(strip_ext(dst, c.path), dst);
        EXPECT_STREQ(dst, c.stripped);
    }
    EXPECT_EQ(file_ext(nullptr), nullptr);
}

} // namespace
