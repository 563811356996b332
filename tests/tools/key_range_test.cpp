// The installations' key ranges: a new installation's key table starts in its range (the one
// asked for, or one drawn), above the keys of the rows that every installation brings;
// a range outside 1 to 9,999 is refused before anything is made; and the staging tables of an
// export whose key is the last of the highest range, with their indexes, keep within the 30
// characters of an Oracle name.
#include "exchange/export_args.h"
#include "platform/dbserver/server_error.h"
#include "support/fault_vfs.h"
#include "support/query_rows.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"
#include "tools/key_range.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using tools::kKeyRanges;
using tools::kKeyRangeSize;

std::string Rows(const tools::DatabaseSetupResult& made, const std::string& query) {
    return testsupport::QueryRows(tools::OpenServerConnection(made), query);
}

TEST(KeyRange, TheKeyTableStartsInTheInstallationsRange) {
    struct Case {
        int range; // 0: drawn
        bool oracle;
        bool demo;
    };
    const Case cases[] = {
        {1, false, true}, {kKeyRanges, true, true}, {4711, false, false}, {0, true, true}};
    testsupport::TempDir dir;
    int made = 0;
    for (const Case& c : cases) {
        const std::string name = "range " + std::to_string(c.range);
        tools::DatabaseSetup setup;
        setup.folder = (dir.path() / ("db" + std::to_string(++made))).string();
        setup.key_range = c.range;
        setup.oracle = c.oracle;
        setup.demo_user = "demo";
        setup.demo_configuration = c.demo;
        const tools::DatabaseSetupResult result = tools::CreateDatabase(setup);
        if (c.range != 0) {
            EXPECT_EQ(result.key_range, c.range) << name;
        }
        EXPECT_GE(result.key_range, 1) << name;
        EXPECT_LE(result.key_range, kKeyRanges) << name;
        const std::string start = std::to_string(result.key_range * kKeyRangeSize);
        EXPECT_EQ(Rows(result, "SELECT COUNT(*) FROM QELKEY WHERE QELKEY = " + start), "1") << name;
        // The rows every installation brings keep the same keys, below every range.
        for (const char* table : {"CONFIGURATION2", "VTL_USER", "ELEMENT"})
            EXPECT_EQ(Rows(result, std::string("SELECT COUNT(*) FROM ") + table +
                                       " WHERE QELKEY >= " + std::to_string(kKeyRangeSize)),
                      "0")
                << name << " " << table;
    }
}

TEST(KeyRange, ARangeDrawnAtRandomIsOneOfTheRanges) {
    std::set<int> drawn;
    for (int draw = 0; draw < 1000; ++draw) {
        const int range = tools::RandomKeyRange();
        ASSERT_GE(range, 1);
        ASSERT_LE(range, kKeyRanges);
        drawn.insert(range);
    }
    EXPECT_GT(drawn.size(), 900u); // two draws of 1000 meet in one range about 50 times
}

TEST(KeyRange, ARangeOutsideTheRangesIsRefusedBeforeAnythingIsMade) {
    testsupport::TempDir dir;
    for (const int range : {-1, kKeyRanges + 1}) {
        tools::DatabaseSetup setup;
        setup.folder = (dir.path() / "db").string();
        setup.key_range = range;
        EXPECT_THROW(tools::CreateDatabase(setup), platform::dbserver::ServerError) << range;
        EXPECT_FALSE(fs::exists(setup.folder)) << range;
    }
}

TEST(KeyRange, TheStagingTablesOfTheHighestKeyAndTheirIndexesFitAnOracleName) {
    // The key as the export's key procedure call gives it.
    char key[64];
    std::snprintf(key, sizeof key, "%f", static_cast<double>((kKeyRanges + 1) * kKeyRangeSize - 1));
    const std::string suffix = exchange::StagingTableSuffix(key);
    EXPECT_EQ(suffix, "99999999999_000000");
    for (const char* prefix : {"QEL_EXP_", "QEL_XEXP_", "QEL_HEXP_"}) {
        // The staging load indexes at most five columns: "_I1" to "_I5".
        const std::string index = prefix + suffix + "_I5";
        EXPECT_LE(index.size(), 30u) << index;
    }
}

// A read of the database that fails is a failure with the database's reason, never a database
// that keeps no range: reads failing at the first, second, ... until a read runs clean.
TEST(KeyRange, AFailedReadOfTheRangeIsNoDatabaseWithoutOne) {
    testsupport::FaultVfs disk;
    testsupport::TempDir dir;
    tools::DatabaseSetup setup;
    setup.folder = (dir.path() / "db").string();
    setup.key_range = 7;
    const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
    const tools::KeyRangeUse clean = tools::ReadKeyRangeUse(made.database_file);
    ASSERT_EQ(clean.range, 7);
    bool ranClean = false;
    for (int n = 1; n <= 200 && !ranClean; ++n) {
        disk.Arm(testsupport::FaultVfs::Operation::Read, n);
        try {
            const tools::KeyRangeUse use = tools::ReadKeyRangeUse(made.database_file);
            ranClean = !disk.Fired();
            EXPECT_EQ(std::make_tuple(use.range, use.first, use.last, use.current),
                      std::make_tuple(clean.range, clean.first, clean.last, clean.current))
                << "read " << n << " failing";
        } catch (const platform::dbserver::ServerError& error) {
            EXPECT_NE(std::string(error.what()).find("disk I/O error"), std::string::npos)
                << "read " << n << " failing: " << error.what();
        }
    }
    EXPECT_TRUE(ranClean);
}

} // namespace
