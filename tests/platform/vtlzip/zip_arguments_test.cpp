// The argument texts of the archive library and the names of archive entries.
#include "platform/vtlzip/library/entry_path.h"
#include "platform/vtlzip/library/zip_arguments.h"
#include "platform/vtlzip/library/zip_words.h"
#include "platform/vtlzip/vtlzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Quotes are taken off only where they enclose a whole word; quotes or parentheses inside a word
// stay in its text and merely keep its blanks from splitting it.
TEST(ZipArguments, WordsSplitLikeTheShellCommands) {
    struct Case {
        const char* text;
        Words want;
    };
    // An empty pair of quotes is a word of its own, of no characters. A quote that is not closed
    // takes the rest of the text as one word, quote included. Null gives no words, like the empty
    // text.
    const Case kCases[] = {
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" 'c d' e\"f g\"", {"a b", "c d", "e\"f g\""}},
        {"-Prefix=\"my dir\" x(1 2)", {"-Prefix=\"my dir\"", "x(1 2)"}},
        {"\"\" \"unclosed rest", {"", "\"unclosed rest"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(vtlzip::SplitWords(c.text), c.want) << (c.text ? c.text : "(null)");
}

// Options come first, then the archive, an optional prefix and at least one file; anything short
// of that answers -2.
TEST(ZipArguments, ZipArguments) {
    struct Case {
        const char* text;
        int result;
        bool anew;
        int level;
        const char* archive;
        const char* prefix;
        Words files;
    };
    // Option letters and the prefix's name go in either case, the level is a single digit (so -10
    // is refused) and 6 without one. Backslashes become slashes: d\sub is read as d/sub.
    const Case kCases[] = {
        {"a.zip f", 0, false, 6, "a.zip", "", {"f"}},
        // The call of the diagnostics utility.
        {"-o -9 \"x.zip\"  -Prefix=\"dir\" \"f1\" \"f2\"",
         0,
         true,
         9,
         "x.zip",
         "dir",
         {"f1", "f2"}},
        {"-0 -O a.zip -prefix=d\\sub f\\g h", 0, true, 0, "a.zip", "d/sub", {"f/g", "h"}},
        {"a.zip -Prefix=\"with blank\" f", 0, false, 6, "a.zip", "with blank", {"f"}},
        // After the archive and the prefix every word is a file.
        {"a.zip -o", 0, false, 6, "a.zip", "", {"-o"}},
        {"a.zip", -2, false, 6, "a.zip", "", {}},
        {"a.zip -Prefix=d", -2, false, 6, "a.zip", "d", {}},
        {"-o", -2, true, 6, "", "", {}},
        {"-x a.zip f", -2, false, 6, "", "", {}},
        {"-10 a.zip f", -2, false, 6, "", "", {}},
        {"\"\" f", -2, false, 6, "", "", {}},
        {"", -2, false, 6, "", "", {}},
    };
    for (const Case& c : kCases) {
        vtlzip::ZipArguments parsed;
        EXPECT_EQ(vtlzip::ParseZipArguments(c.text, parsed), c.result) << c.text;
        // A refused text is judged by its result alone; the remaining columns of such a row are
        // not compared.
        if (c.result != 0)
            continue;
        EXPECT_EQ(parsed.anew, c.anew) << c.text;
        EXPECT_EQ(parsed.level, c.level) << c.text;
        EXPECT_EQ(parsed.archive, c.archive) << c.text;
        EXPECT_EQ(parsed.prefix, c.prefix) << c.text;
        EXPECT_EQ(parsed.files, c.files) << c.text;
    }
}

// One or two words after the options: the archive and the folder, which is "." when left out.
TEST(ZipArguments, UnzipArguments) {
    struct Case {
        const char* text;
        int result;
        bool overwrite;
        const char* archive;
        const char* folder;
    };
    // A third word is refused, and so is a level, which only packing takes.
    const Case kCases[] = {
        {"a.zip", 0, false, "a.zip", "."},
        {"-o a.zip out", 0, true, "a.zip", "out"},
        {"\"my a.zip\" \"out dir\\sub\"", 0, false, "my a.zip", "out dir/sub"},
        {"a.zip out more", -2, false, "", ""},
        {"-9 a.zip", -2, false, "", ""},
        {"-o", -2, false, "", ""},
        {"", -2, false, "", ""},
    };
    for (const Case& c : kCases) {
        vtlzip::UnzipArguments parsed;
        EXPECT_EQ(vtlzip::ParseUnzipArguments(c.text, parsed), c.result) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_EQ(parsed.overwrite, c.overwrite) << c.text;
        EXPECT_EQ(parsed.archive, c.archive) << c.text;
        EXPECT_EQ(parsed.folder, c.folder) << c.text;
    }
}

// A name is split at both kinds of slash and judged part by part.
TEST(ZipArguments, EntryNamesThatLeaveTheFolderAreUnsafe) {
    struct Case {
        const char* name;
        bool safe;
        bool folder;
        Words parts;
    };
    // Only a whole part ".." is unsafe, so a..b and ..c pass. Empty parts and "." drop out: ./a//b
    // gives a and b. A trailing slash marks a folder, and the empty name is the folder itself. A
    // leading slash or a drive letter makes a name unsafe, even C:x without a slash.
    const Case kCases[] = {
        {"a/b.txt", true, false, {"a", "b.txt"}},
        {"a\\b\\", true, true, {"a", "b"}},
        {"./a//b", true, false, {"a", "b"}},
        {"a..b/..c", true, false, {"a..b", "..c"}},
        {"", true, true, {}},
        {"../x", false, false, {}},
        {"a/../../x", false, false, {}},
        {"a\\..\\x", false, false, {}},
        {"/etc/x", false, false, {}},
        {"\\x", false, false, {}},
        {"C:x", false, false, {}},
        {"c:\\x", false, false, {}},
    };
    for (const Case& c : kCases) {
        const vtlzip::EntryPath path = vtlzip::ParseEntryPath(c.name);
        EXPECT_EQ(path.safe, c.safe) << c.name;
        // The parts of an unsafe name are not compared.
        if (!c.safe)
            continue;
        EXPECT_EQ(path.folder, c.folder) << c.name;
        EXPECT_EQ(path.parts, c.parts) << c.name;
    }
}

} // namespace
