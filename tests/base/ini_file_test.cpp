#include "base/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(IniFileTest, ChangesAreWrittenBackWhenDestroyed) {
    WriteFile("app.ini", "[Main]\na=1\nb=2\n");
    {
        IniFile ini("app");
        ASSERT_TRUE(ini.IsValid());
        EXPECT_STREQ("1", ini.Get("MAIN", "A"));
        EXPECT_EQ(0, ini.Set("Main", "c", "3=three"));
        EXPECT_EQ(0, ini.Remove("Main", "a"));
        EXPECT_EQ(2004, ini.Remove("Main", "a"));
        EXPECT_EQ(2004, ini.LastError());
    }
    EXPECT_EQ("\n[Main]\nb=2\nc=3=three\n", ReadFile("app.ini"));
}

TEST(IniFileTest, ReadOnlyIsNeverWritten) {
    WriteFile("ro.ini", "[Main]\na=1\n");
    {
        IniFile ini("ro.ini", 1);
        EXPECT_EQ(0, ini.Set("Main", "a", "2"));
        EXPECT_STREQ("2", ini.Get("Main", "a"));
        EXPECT_EQ(2005, ini.Save());
        EXPECT_EQ(0, ini.Close());
        EXPECT_FALSE(ini.IsValid());
        EXPECT_EQ(nullptr, ini.Get("Main", "a"));
        EXPECT_EQ(2001, ini.LastError());
    }
    EXPECT_EQ("[Main]\na=1\n", ReadFile("ro.ini"));
}

TEST(IniFileTest, MissingFileKeepsItsErrorAndCanBeFilled) {
    {
        IniFile ini("fresh.ini");
        EXPECT_EQ(2010, ini.LastError()) << "setting the cursors keeps the load's error";
        EXPECT_TRUE(ini.IsValid());
        EXPECT_EQ(nullptr, ini.FirstEntry("Main"));
        EXPECT_EQ(0, ini.Set("Main", "k", "v"));
    }
    EXPECT_EQ("\n[Main]\nk=v\n", ReadFile("fresh.ini"));

    IniFile unnamed("");
    EXPECT_EQ(2000, unnamed.LastError());
    EXPECT_FALSE(unnamed.IsValid());
    EXPECT_EQ(2001, unnamed.LastError());
}

TEST(IniFileTest, EntriesOfASection) {
    WriteFile("walk.ini", "[A]\nx=1\n[B]\ny=2\nz=3\n");
    IniFile ini("walk.ini", 1);
    EXPECT_STREQ("x=1", ini.CurrentEntry()) << "the constructor stands on the first entry";
    EXPECT_STREQ("y=2", ini.FirstEntry("b"));
    EXPECT_STREQ("2", ini.CurrentValue());
    EXPECT_STREQ("z=3", ini.NextEntry());
    EXPECT_STREQ("z=3", ini.CurrentEntry());
    EXPECT_EQ(nullptr, ini.NextEntry());
}

TEST(IniFileTest, MergeAndMergeOverwrite) {
    WriteFile("main.ini", "[S]\na=1\nb=2\n");
    WriteFile("extra.ini", "[S]\nb=20\nc=30\n[T]\nt=1\n");
    IniFile extra("extra.ini", 1);
    {
        IniFile main("main.ini");
        EXPECT_EQ(0, main.Merge(extra));
        EXPECT_STREQ("2", main.Get("S", "b"));
        EXPECT_STREQ("30", main.Get("S", "c"));
        EXPECT_EQ(0, main.MergeOverwrite(extra));
        EXPECT_STREQ("20", main.Get("S", "b"));
    }
    EXPECT_EQ("\n[S]\na=1\nb=20\nc=30\n\n[T]\nt=1\n", ReadFile("main.ini"));

    IniFile readonly("main.ini", 1);
    EXPECT_EQ(2005, readonly.Merge(extra));
}

} // namespace
