// Records as a terminal shows them: aligned columns under underlined names, each character of
// code page 1252 one column wide, no blanks at a line's end.
#include "client/record_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RecordListing, ATerminalShowsAlignedColumnsWithoutTrailingBlanks) {
    // Code page 1252: "\xC4" is one character wide.
    const std::vector<std::vector<std::string>> rows = {
        {"QELKEY", "NAME", "NOTE"},
        {"149.00000", "Lock demo", ""},
        {"1.00000", "\xC4", "x"},
    };
    EXPECT_EQ(AlignedLines(rows), (std::vector<std::string>{
                                      " QELKEY    | NAME      | NOTE",
                                      "-----------+-----------+------",
                                      " 149.00000 | Lock demo |",
                                      " 1.00000   | \xC4         | x",
                                  }));
}

} // namespace
