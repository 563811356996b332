// The process-wide reader settings as a login sets them, and the rows a pausing reader sleeps
// before.
#include "dataobjects/read_rec_settings.h"
#include "platform/os/wait_result.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SelectionReadSettings, TakeTheLoginsValuesAndPaceTheFirstTenRowsOfEachBlock) {
    // The settings are process-wide, so the defaults show only before the first
    // SetSelectionReadSettings call in the process; the loop below changes them and nothing puts
    // them back.
    EXPECT_EQ(dataobjects::SelectionReadTimeout(), 100000u);
    EXPECT_EQ(dataobjects::SelectionReadBlockSize(), 2000);
    EXPECT_EQ(dataobjects::SelectionReadThreadSleep(), 0);
    struct Case {
        long blockSize;
        long wantBlockSize;
        std::vector<long> paced;
        std::vector<long> notPaced;
    };
    // A row is paced when its number modulo the block size is below ten: with 25, row 34 leaves 9
    // and is paced, row 35 leaves 10 and is not. Sizes of zero or below fall back to 2000.
    const Case kCases[] = {
        {2000, 2000, {0, 9, 2000, 2009, 4000, 4005}, {10, 1999, 2010, 3999}},
        {0, 2000, {0, 2000}, {10, 1000}},
        {-5, 2000, {0, 4009}, {11, 2010}},
        {25, 25, {0, 9, 25, 34, 50}, {10, 24, 35}},
        {1, 1, {0, 1, 17}, {}},
    };
    for (const Case& c : kCases) {
        dataobjects::SetSelectionReadSettings(-1, c.blockSize, 50);
        EXPECT_EQ(dataobjects::SelectionReadBlockSize(), c.wantBlockSize) << c.blockSize;
        // The -1 passed above stands for a wait without end.
        EXPECT_EQ(dataobjects::SelectionReadTimeout(), INFINITE);
        for (const long row : c.paced)
            EXPECT_TRUE(dataobjects::IsPacedRow(row)) << "block " << c.blockSize << " row " << row;
        for (const long row : c.notPaced)
            EXPECT_FALSE(dataobjects::IsPacedRow(row)) << "block " << c.blockSize << " row " << row;
    }
}

} // namespace
