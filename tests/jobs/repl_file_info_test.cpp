// The file-information text of a site link: as a site writes it, read back, and read from texts
// that are cut short or malformed.
#include "jobs/repl_file_info.h"

#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::com::AnsiToWide;
using platform::com::WideToAnsi;

// The entries that a reading filled, as "n:site:time:size" joined by blanks.
std::string Filled(const ReplFileInfo& table) {
    std::string text;
    for (const auto& [n, entry] : table.entries) {
        // An entry is left out only when its site, size and time are all unset. A site with zero
        // numbers still appears, for example as "1:S:0:0", so tests can tell a group read as zeros
        // from one never reached.
        if (entry.site.empty() && entry.size == 0 && entry.time == 0)
            continue;
        text += (text.empty() ? "" : " ") + std::to_string(n) + ":" + WideToAnsi(entry.site) + ":" +
                std::to_string(entry.time) + ":" + std::to_string(entry.size);
    }
    return text;
}

TEST(ReplFileInfo, ASiteWritesTheSizeAndTimeOfEachFileAfterItsName) {
    ReplFileInfo table;
    // The initializer order is site, size, time, but the text puts the time before the size: 52431
    // ends up last in group 0.
    table.entries[0] = {u"", 52431, 1231936000};
    EXPECT_EQ(WideToAnsi(ReplFileInfoText(u"SITEA", table)),
              "(SITEA) (0=1231936000 52431) (1=0 0) (2=0 0) (3=0 0) (4=0 0) (5=0 0) (6=0 0) "
              "(7=0 0) (8=0 0) (9=0 0)");
    // One entry is enough to have all ten groups written, the absent ones as zeros. Without
    // entries the text stops after the site.
    table.entries.clear();
    EXPECT_EQ(WideToAnsi(ReplFileInfoText(u"SITEA", table)), "(SITEA)");
}

TEST(ReplFileInfo, TextsReadBackAsTheyWereWritten) {
    // The names hold what a reader could trip over: a hyphen, a dot, an inner blank, a leading
    // digit and a byte above 127 that has to survive the code page both ways.
    const char* const kSites[] = {"SITEA", "SITE-A", "site.b", "HQ 2", "2ND", "M\xFCnchen"};
    for (const char* site : kSites) {
        SCOPED_TRACE(site);
        ReplFileInfo written;
        written.entries[0] = {u"", 52431, 1231936000};
        // 4294967295 is the largest 32-bit value. It stands once as a size here and once as a time
        // in entry 9, so both numbers are checked at their upper limit.
        written.entries[3] = {u"", 0xFFFFFFFFu, 1};
        written.entries[9] = {u"", 7, 0xFFFFFFFFu};
        ReplFileInfo read;
        // Nothing was written for file 5, so its size and time must come back as 0. A reading that
        // only added to the table would leave the 1s here.
        read.entries[5] = {u"OLD", 1, 1};
        ASSERT_TRUE(ConvertDBInfoToReplFileInfo(ReplFileInfoText(AnsiToWide(site), written), read));
        EXPECT_EQ(WideToAnsi(ReplFileInfoSite(ReplFileInfoText(AnsiToWide(site), written))), site);
        for (int n = 0; n < ReplFileInfo::kFileCount; ++n) {
            SCOPED_TRACE(n);
            // The site is expected on all entries, also on those whose numbers are zero.
            EXPECT_EQ(WideToAnsi(read.At(n).site), site);
            EXPECT_EQ(read.At(n).size, written.At(n).size);
            EXPECT_EQ(read.At(n).time, written.At(n).time);
        }
    }
}

TEST(ReplFileInfo, MalformedTextsNameNoSiteOrEndTheReadingAtTheirFirstBadGroup) {
    struct Case {
        const char* text;
        // The expected return value. It depends on the site name alone and stays true when a later
        // group is malformed.
        bool named;
        const char* filled;
    };
    // A bad group ends the reading, but the groups before it stay: in "(S) (0=1 2) (1=x 3) (2=4
    // 5)" only file 0 is filled, although the last group is well formed. 4294967296 is one past
    // the 32-bit range and counts as malformed instead of wrapping to 0. A third number in a group
    // and words between groups are passed over, and an eleventh group is dropped.
    const Case kCases[] = {
        {"", false, ""},
        {"( )", false, ""},
        {"(SITEA", false, ""},
        {"SITEA (0=1 2)", false, ""},
        {"(SITEA)", true, ""},
        {"  (  HQ 2 ) (0=1 2)", true, "0:HQ 2:1:2"},
        {"(SITE-A) (0=5 6) (1=7 8)", true, "0:SITE-A:5:6 1:SITE-A:7:8"},
        // Groups are taken in order, whatever their own numbers say.
        {"(S) (5=1 2) (0=3 4)", true, "0:S:1:2 1:S:3:4"},
        {"(S) (0=1 2) (1=x 3) (2=4 5)", true, "0:S:1:2"},
        {"(S) (0=1 2) (1=3 4y) (2=4 5)", true, "0:S:1:2"},
        {"(S) (0=4294967295 4294967295)", true, "0:S:4294967295:4294967295"},
        {"(S) (0=4294967296 1)", true, ""},
        {"(S) (0=1 99999999999999999999)", true, ""},
        {"(S) (0=-1 2)", true, ""},
        {"(S) (0=+1 2)", true, ""},
        {"(S) (0=1)", true, ""},
        {"(S) (0 1 2)", true, ""},
        {"(S) (0=1 2", true, ""},
        {"(S) (0=1 2 3)", true, "0:S:1:2"},
        {"(S) (0=1 2) between (1=3 4)", true, "0:S:1:2 1:S:3:4"},
        {"(S) (0=1 1) (1=2 2) (2=3 3) (3=4 4) (4=5 5) (5=6 6) (6=7 7) (7=8 8) (8=9 9) (9=10 10) "
         "(10=11 11)",
         true, "0:S:1:1 1:S:2:2 2:S:3:3 3:S:4:4 4:S:5:5 5:S:6:6 6:S:7:7 7:S:8:8 8:S:9:9 9:S:10:10"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ReplFileInfo table;
        // The old entry must be gone after each case, also where the answer is false, because
        // Filled would print it as "4:OLD:1:1".
        table.entries[4] = {u"OLD", 1, 1};
        EXPECT_EQ(ConvertDBInfoToReplFileInfo(AnsiToWide(c.text), table), c.named);
        EXPECT_EQ(Filled(table), c.filled);
        // The table has one entry per file number even after a failed reading, so callers can go
        // through it without checking for gaps.
        EXPECT_EQ(table.entries.size(), static_cast<size_t>(ReplFileInfo::kFileCount));
    }
}

} // namespace
