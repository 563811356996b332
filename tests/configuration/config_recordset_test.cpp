/*
 * Checks how the recordset turns a stack of profile layers into its SELECT and hands the rows over
 * one at a time. The profile manager resolves USER:BOB to layers, BuildSelect makes the text from
 * them and opens it, and MoveFirst and MoveNext then step through the records until IsEOF. The
 * fixture's table supplies both the profiles and the rows. Failures arrive as thrown HRESULT
 * values of type long, also when a move comes before a successful open.
 */
#include "configuration/config_recordset.h"

#include "configuration/profile_layers.h"
#include "configuration/profile_manager.h"
#include "platform/com/hresult.h"
#include "profile_table.h"
#include "store_table.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Tiers GLOBAL, GROUP: and USER:; profiles GLOBAL = 2, GROUP:ADMIN = 3 and USER:BOB = 4, whose
// active group is ADMIN: USER:BOB's layers hold the profiles 4, 3 and 2.
class ConfigRecordsetTest : public testing::TestWithParam<bool> {
protected:
    ConfigRecordsetTest() : m_table(GetParam()) {
        m_table.Tier("GLOBAL", "1");
        m_table.Tier("GROUP:", "2");
        m_table.Tier("USER:", "3");
        m_table.Registration("GLOBAL", "2");
        m_table.Registration("GROUP:ADMIN", "3");
        m_table.Registration("USER:BOB", "4");
        m_table.User("bob", "admin");
        // Init comes last, when the tiers, registrations and users it works from are in the table.
        m_manager.Init(m_table.ConnectBstr(), cfgtest::ProfileTable::Table());
    }

    cfgtest::ProfileTable m_table;
    CProfileManager m_manager;
};

TEST_P(ConfigRecordsetTest, SelectTextsNameTheLayersProfiles) {
    CProfileLayers bob;
    // The lower-case user and group names still resolve to USER:BOB and GROUP:ADMIN.
    bob.Build(m_manager, "user:bob");
    const CProfileLayers none;
    struct Case {
        const CProfileLayers* layers;
        bool meta;
        const char* want;
    };
    // Layers are named from the most specific to the most general, 4, 3, 2, and meta puts the
    // profiles 0 and 1 before them. With no layers there is no WHERE at all, and meta changes
    // nothing.
    const Case kCases[] = {
        {&bob, false,
         "SELECT * FROM CONFIGURATION2 WHERE PROFILE = 4 OR PROFILE = 3 OR PROFILE = 2 ORDER BY "
         "QELKEY ASC"},
        {&bob, true,
         "SELECT * FROM CONFIGURATION2 WHERE PROFILE = 0 OR PROFILE = 1 OR PROFILE = 4 OR "
         "PROFILE = 3 OR PROFILE = 2 ORDER BY QELKEY ASC"},
        {&none, false, "SELECT * FROM CONFIGURATION2 ORDER BY QELKEY ASC"},
        {&none, true, "SELECT * FROM CONFIGURATION2 ORDER BY QELKEY ASC"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        CConfigRecordset records(m_table.ConnectBstr(), cfgtest::ProfileTable::Table());
        // Until BuildSelect runs, the source is the bare table name.
        EXPECT_EQ(CComBSTR(records.GetSource()).ToAnsi(), "CONFIGURATION2");
        records.BuildSelect(*c.layers, c.meta);
        EXPECT_EQ(CComBSTR(records.GetSource()).ToAnsi(), c.want);
        EXPECT_EQ(CComBSTR(records.GetConnectionString()).ToAnsi(), m_table.ConnectString());
    }
}

TEST_P(ConfigRecordsetTest, RowsReadTheirKindValueAndCuts) {
    const std::string longName(90, 'n');
    const std::string longValue(260, 'v');
    // Makes room for the 90 and 260 characters, so that the cuts seen below are the recordset's
    // and not the table's.
    cfgtest::WidenConfigurationTable(m_table.DatabaseFile());
    // Each call returns the new row's key, which serves as the parent of later rows. ORDER BY
    // QELKEY delivers the rows in the order they are added here, whatever their profile.
    const double root = m_table.Row(4, "C", "Root", "NULL", 0.00001);
    const double lower = m_table.Row(4, "c", "Lower", "NULL", root);
    const double color = m_table.Row(3, "a", "Color", "red", lower);
    const double odd = m_table.Row(2, "X", "Odd", "", lower);
    const double cut = m_table.Row(2, "A", longName, longValue, lower);
    m_table.Row(7, "A", "Elsewhere", "x", lower); // a profile of no layer

    CProfileLayers bob;
    bob.Build(m_manager, "USER:BOB");
    CConfigRecordset records(m_table.ConnectBstr(), cfgtest::ProfileTable::Table());
    records.BuildSelect(bob, false);
    struct Want {
        double key;
        int profile;
        int kind;
        std::string name;
        std::string value;
        double parent;
        ULONG nameStatus;
        ULONG valueStatus;
    };
    // A NULL value and an empty one both read as empty text; the status tells them apart. The
    // unknown type X is delivered as kind 4 and not skipped. The last row's name is cut from 90 to
    // 80 characters and its value from 260 to 250, both reported as truncated.
    const Want kWant[] = {
        {root, 4, 0, "Root", "", 0.00001, adFldOK, adFldNull},
        {lower, 4, 0, "Lower", "", root, adFldOK, adFldNull},
        {color, 3, 1, "Color", "red", lower, adFldOK, adFldOK},
        // Oracle holds the empty text as NULL.
        {odd, 2, 4, "Odd", "", lower, adFldOK, GetParam() ? adFldNull : adFldOK},
        {cut, 2, 1, longName.substr(0, 80), longValue.substr(0, 250), lower, adFldTruncated,
         adFldTruncated},
    };
    size_t at = 0;
    for (CConfigRecord* row = &records.MoveFirst(); !records.IsEOF(); row = &records.MoveNext()) {
        // Stops before kWant is overrun if a row too many arrives, such as Elsewhere; the count
        // after the loop catches a row too few.
        ASSERT_LT(at, std::size(kWant));
        const Want& w = kWant[at++];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(row->GetKey(), w.key);
        EXPECT_EQ(row->GetProfile(), w.profile);
        EXPECT_EQ(row->GetKind(), w.kind);
        EXPECT_EQ(row->GetName(), w.name);
        EXPECT_EQ(row->GetValue(), w.value);
        EXPECT_EQ(row->GetParent(), w.parent);
        EXPECT_EQ(row->GetNameStatus(), w.nameStatus);
        EXPECT_EQ(row->GetValueStatus(), w.valueStatus);
    }
    EXPECT_EQ(at, std::size(kWant));
}

TEST_P(ConfigRecordsetTest, MovesBeforeOpenAndFailedOpensThrow) {
    CConfigRecordset records(m_table.ConnectBstr(), CComBSTR(u"NO_SUCH_TABLE"));
    // The plus sign turns each captureless lambda into a plain function pointer, which gives the
    // list one element type.
    for (const auto& move :
         {+[](CConfigRecordset& r) { r.MoveFirst(); }, +[](CConfigRecordset& r) { r.MoveNext(); },
          +[](CConfigRecordset& r) { r.IsEOF(); }}) {
        try {
            move(records);
            ADD_FAILURE() << "a recordset moved before it was open";
        } catch (long hr) {
            EXPECT_EQ(hr, E_FAIL);
        }
    }
    try {
        // BuildSelect also opens the recordset, so the missing table shows up in this call.
        records.BuildSelect(CProfileLayers(), false);
        ADD_FAILURE() << "a missing table opened";
    } catch (long hr) {
        EXPECT_LT(hr, 0);
        EXPECT_NE(hr, E_FAIL) << "the server's failure, not the recordset's own";
    }
    // After the failed open the recordset still counts as not open.
    EXPECT_THROW(records.MoveFirst(), long);
}

TEST_P(ConfigRecordsetTest, ReadingProfilesUsesThePROFILEIndex) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_table.DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    // The statement repeats the text BuildSelect makes for BOB's layers and has to be changed
    // along with it. EXPLAIN QUERY PLAN describes the query without running it.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "EXPLAIN QUERY PLAN SELECT * FROM CONFIGURATION2 WHERE PROFILE = "
                                 "4 OR PROFILE = 3 OR PROFILE = 2 ORDER BY QELKEY ASC",
                                 -1, &plan, nullptr),
              SQLITE_OK);
    std::string steps;
    // Column 3 of a plan row is SQLite's readable description of the step.
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("\n");
    sqlite3_finalize(plan);
    sqlite3_close(db);
    EXPECT_NE(steps.find("USING INDEX CONFIGURATION2_PROFILE"), std::string::npos) << steps;
}

INSTANTIATE_TEST_SUITE_P(Personalities, ConfigRecordsetTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
