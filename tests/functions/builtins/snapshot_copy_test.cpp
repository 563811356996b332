// The file copies of the support snapshot: the password filter over ini text, whole copies within
// the cap, the marker and the tail beyond it, ini files copied without their passwords, missing
// target folders made, and unreadable sources left out.
#include "functions/builtins/ini_password_filter.h"
#include "functions/builtins/snapshot_copy.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using builtins::CopyCapped;
using builtins::RemoveIniPasswords;
using testsupport::ReadFile;
using testsupport::WriteFile;

// An entry counts when its whole key matches, in upper or lower case and with blanks around it.
// What stands between "=" and the line end, a leading blank included, gives way to the marker,
// while the line end stays as it was. A longer key, a leading ";" or other bytes before the key
// leave the line alone.
TEST(IniPasswordFilter, EveryPasswordEntryLosesItsValue) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case kCases[] = {
        {"[_vtlusr_]\nDBPASSWORD=secret\n", "[_vtlusr_]\nDBPASSWORD=<<<removed>>>\n"},
        {"[a]\r\n dbPassword = x y \r\n[b]\r\nDBPASSWORD=\r\n",
         "[a]\r\n dbPassword =<<<removed>>>\r\n[b]\r\nDBPASSWORD=<<<removed>>>\r\n"},
        {"DBPASSWORD=last", "DBPASSWORD=<<<removed>>>"},
        {"DBPASSWORDS=keep\nXDBPASSWORD=keep\n;DBPASSWORD=keep\nDBUSER=me\n",
         "DBPASSWORDS=keep\nXDBPASSWORD=keep\n;DBPASSWORD=keep\nDBUSER=me\n"},
        {"no ini at all\n\x01\xff DBPASSWORD = a=b\n",
         "no ini at all\n\x01\xff DBPASSWORD = a=b\n"},
        {"binary\0DBPASSWORD=x\n", "binary"},
        {"\nDBPASSWORD=x\n\n", "\nDBPASSWORD=<<<removed>>>\n\n"},
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(RemoveIniPasswords(c.in), c.want) << c.in;
    // A row's const char* ends at its first NUL, so this text needs explicit lengths: 4 bytes for
    // the first line, 11 for the key with "=", 2 for the rest make 17; the 13-character marker in
    // place of "x" makes 29.
    const std::string withNul("a\0b\nDBPASSWORD=x\n", 17);
    EXPECT_EQ(RemoveIniPasswords(withNul), std::string("a\0b\nDBPASSWORD=<<<removed>>>\n", 29));
}

TEST(SnapshotCopy, CapsMarkersFoldersAndPasswords) {
    const std::string big(3000, 'a');
    WriteFile("small.log", "whole\n");
    WriteFile("big.log", big + "tail");
    WriteFile("db.INI", "[x]\nDBPASSWORD=secret\n");
    // Longer than the source, so remains of the old text would show if the copy did not replace it
    // entirely.
    WriteFile("target.log", "old text that is longer");
    EXPECT_TRUE(CopyCapped("small.log", "target.log", 100));
    EXPECT_EQ(ReadFile("target.log"), "whole\n");
    // The cap counts the source bytes kept, not the target's size: the last 10 are six "a" and
    // "tail", and the 12-character marker comes on top.
    EXPECT_TRUE(CopyCapped("big.log", "deep/er/big.log", 10));
    EXPECT_EQ(ReadFile("deep/er/big.log"), "<<<<....>>>>aaaaaatail");
    // A source exactly as long as the cap, 3000 + 4 bytes, is still copied whole.
    EXPECT_TRUE(CopyCapped("big.log", "exact.log", 3004));
    EXPECT_EQ(ReadFile("exact.log"), big + "tail");
    EXPECT_TRUE(CopyCapped("db.INI", "copy/db.INI", 100));
    EXPECT_EQ(ReadFile("copy/db.INI"), "[x]\nDBPASSWORD=<<<removed>>>\n");
    // Nothing to read: nothing written.
    EXPECT_FALSE(CopyCapped("missing.log", "never.log", 100));
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(CopyCapped("folder", "never2.log", 100));
    EXPECT_FALSE(std::filesystem::exists("never.log"));
    EXPECT_FALSE(std::filesystem::exists("never2.log"));
    // small.log is a file, so the target's folder cannot be made.
    EXPECT_FALSE(CopyCapped("small.log", "small.log/inside", 100));
}

} // namespace
