// The argument texts of the export chain, its options, the implicit-parent words and the package
// folder's path, archive and table suffix.
#include "exchange/export_args.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace exchange;

// The first word is the data object's name and is upper-cased; the rest loses the blanks before it
// but keeps its case, inner blanks and trailing blank. Quotes let a name hold a blank. The dialog
// form has the selection in front, kept as written, and a single word is no call because the name
// is missing.
TEST(ExportArgs, CallsAndOptions) {
    const auto call = ReadExportCall("  exp   -NoPack  x ");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "EXP");
    EXPECT_EQ(call->rest, "-NoPack  x ");
    EXPECT_FALSE(ReadExportCall("   "));
    EXPECT_EQ(ReadExportCall("\"my exp\"")->name, "MY EXP");
    const auto dlg = ReadExportDlgCall("__mark__ exp -sele");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->selection, "__mark__");
    EXPECT_EQ(dlg->name, "EXP");
    EXPECT_EQ(dlg->rest, "-sele");
    EXPECT_FALSE(ReadExportDlgCall("S"));

    // The two tests differ in strictness: -noconfirm matches as a beginning, so "-NOCONFIRMx"
    // counts, whereas -NoPack must be the whole rest apart from trailing blanks.
    struct Case {
        const char* rest;
        bool noconfirm;
        bool noPack;
    };
    const Case cases[] = {
        {"-noconfirm", true, false}, {"-NOCONFIRMx", true, false}, {"-noconf", false, false},
        {"-NoPack", false, true},    {"-nopack \t", false, true},  {"-NoPack x", false, false},
        {"-NoPackx", false, false},  {"", false, false},           {"x -NoPack", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeginsWithOption(c.rest, "-noconfirm"), c.noconfirm) << c.rest;
        EXPECT_EQ(IsNoPackOption(c.rest), c.noPack) << c.rest;
    }
    // A blank rest adds nothing to the name, not even a separating blank.
    EXPECT_EQ(NextCallArgument("EXP", ""), "EXP");
    EXPECT_EQ(NextCallArgument("EXP", "  "), "EXP");
    EXPECT_EQ(NextCallArgument("EXP", "-x y"), "EXP -x y");
}

// A key is made of digits with at most one point and at least one digit. Signs, exponents, commas
// and blanks refuse the word, which keeps text such as "1=1" from passing as a key.
TEST(ExportArgs, KeysAreDecimalNumbersOnly) {
    EXPECT_EQ(WordsOf(" 12\t13.5\n 1 OR 1=1 "),
              (std::vector<std::string>{"12", "13.5", "1", "OR", "1=1"}));
    for (const char* key : {"1", "4711.00000", ".5", "5."})
        EXPECT_TRUE(IsDecimalKey(key)) << key;
    for (const char* word : {"", ".", "1.2.3", "-1", "1e5", "1,5", "1=1", "'1'", "1 "})
        EXPECT_FALSE(IsDecimalKey(word)) << word;
}

TEST(ExportArgs, ThePackageFolderItsArchiveAndTheTableSuffix) {
    std::tm utc{};
    // tm_year counts from 1900 and tm_mon from 0, so 109, 0 and 14 mean 14 January 2009, written
    // as 20090114.
    utc.tm_year = 109;
    utc.tm_mon = 0;
    utc.tm_mday = 14;
    utc.tm_hour = 8;
    utc.tm_min = 5;
    utc.tm_sec = 9;
    struct Case {
        const char* directory;
        const char* want;
    };
    // Backslashes become slashes, and one slash stands before the folder name whether or not the
    // directory ended in one.
    const Case cases[] = {{"C:/exp", "C:/exp/MyExport_20090114_080509/"},
                          {"C:\\exp\\", "C:/exp/MyExport_20090114_080509/"},
                          {"/tmp/", "/tmp/MyExport_20090114_080509/"},
                          {"out\\a/b", "out/a/b/MyExport_20090114_080509/"}};
    for (const Case& c : cases)
        EXPECT_EQ(PackageFolderPath(c.directory, "MyExport", utc), c.want) << c.directory;
    // The archive lies beside the folder: the closing slash gives way to ".zip".
    EXPECT_EQ(PackageArchivePath("C:/exp/MyExport_20090114_080509/"),
              "C:/exp/MyExport_20090114_080509.zip");
    EXPECT_EQ(StagingTableSuffix("4711.000000"), "4711_000000");
    EXPECT_EQ(StagingTableSuffix("4711,000000"), "4711_000000");
    // Only the first separator is replaced, so the comma after the 5 stays.
    EXPECT_EQ(StagingTableSuffix("4711.5,0"), "4711_5,0");
    EXPECT_EQ(StagingTableSuffix("4711"), "4711");
    EXPECT_EQ(StagingTableSuffix(" "), "");

    // The answer is the reason for refusing, so an empty text means accepted.
    for (const char* name : {"MyExport", "a.b", "Export 1"})
        EXPECT_EQ(RefusedPackageName(name), "") << name;
    for (const char* name : {"", " ", "a/b", "a\\b", "..", "a..b", "a\"b", "$x", "#1", "@x"})
        EXPECT_NE(RefusedPackageName(name), "") << name;
    // Directories are judged less strictly than names: "..", "$", "#" and "@" pass here but not
    // above.
    for (const char* directory : {"out", "C:\\exp", "../up", "/tmp/a b", "$(X)", "#x", "@x"})
        EXPECT_EQ(RefusedOutputDirectory(directory), "") << directory;
    for (const char* directory : {"", "  ", "a\"b"})
        EXPECT_NE(RefusedOutputDirectory(directory), "") << directory;
}

} // namespace
