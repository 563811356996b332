// A selection's count against its records on both personalities: the count query reads another
// snapshot than the reader, so rows another connection inserts or deletes between the two make it
// an estimate. Once the read is over the count is the number of records and every position below
// it gives a record id; while the reader reads, the count never ends an iteration early. The
// writes of the second connection are put between the read and the count by the test itself.
#include "dataobjects/read_rec_settings.h"
#include "selection_reader_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using selreadertest::SelectionReaderTest;

class SelectionCount : public SelectionReaderTest {
protected:
    void TearDown() override {
        dataobjects::SetSelectionReadSettings(100000, 2000, 0);
        SelectionReaderTest::TearDown();
    }

    // The count text DoUpdate builds for the folder ITEMS without criteria.
    std::string CountText() {
        CComBSTR view;
        EXPECT_TRUE(Folder()->GetViewNameBstr(view));
        return "SELECT COUNT(*)  FROM " + view.ToAnsi();
    }

    // Waits for the whole result: the read is over when a wait for all of it returns.
    static void WaitForTheRead(CVantrelSelection* selection) {
        LONG position = 0;
        ASSERT_EQ(selection->GetPosAtRecId(-1, &position), S_OK);
    }

    // The count agrees with the records: as many entries, a record id at every position below
    // it and none at it.
    static void ExpectCountIsTheRecords(CVantrelSelection* selection, LONG want) {
        EXPECT_EQ(Count(selection), want);
        EXPECT_EQ(selection->GetEntries().size(), static_cast<size_t>(want));
        for (LONG position = 0; position < Count(selection); ++position) {
            LONG id = 0;
            ASSERT_EQ(selection->GetRecId(position, &id), S_OK) << position;
            EXPECT_NE(id, 0) << position;
        }
        LONG id = 0;
        EXPECT_EQ(selection->GetRecId(want, &id), E_INVALIDARG);
    }

    // Iterates over the positions as a caller does, asking the count at each step; a position
    // that fails ends the iteration only where the count, asked again, ends it. The positions
    // visited.
    static LONG Iterate(CVantrelSelection* selection) {
        LONG position = 0;
        for (; position < Count(selection); ++position) {
            LONG id = 0;
            if (FAILED(selection->GetRecId(position, &id))) {
                EXPECT_GE(position, Count(selection)) << "a position below the count failed";
                break;
            }
        }
        return position;
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionCount, testing::Values(false, true),
                         selreadertest::PersonalityName);

// A count that comes in after the reader has read every row (rows inserted, then rows deleted by
// another connection in between) leaves the count at the rows read.
TEST_P(SelectionCount, ACountAfterTheReadChangesNothing) {
    Fill(30);
    dataobjects::SetSelectionReadSettings(30000, 5, 0);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    WaitForTheRead(selection);
    ExpectCountIsTheRecords(selection, 30);

    Fill(m_connection, 1000, 1005);
    ASSERT_EQ(selection->GetCountFromDB(CountText()), S_OK);
    ExpectCountIsTheRecords(selection, 30);

    Run("DELETE FROM ITEMS WHERE QELKEY < 20");
    ASSERT_EQ(selection->GetCountFromDB(CountText()), S_OK);
    ExpectCountIsTheRecords(selection, 30);
}

// Rows deleted after the read began: the count says fewer rows than the reader reads. An
// iteration that asks the count at each position still visits every record, and the count ends
// as their number.
TEST_P(SelectionCount, ACountBelowTheRowsNeverEndsAnIterationEarly) {
    Fill(60);
    dataobjects::SetSelectionReadSettings(30000, 5, 15); // a pause before every row
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    Run("DELETE FROM ITEMS WHERE QELKEY >= 20");
    ASSERT_EQ(selection->GetCountFromDB(CountText()), S_OK);
    EXPECT_EQ(Iterate(selection), 60);
    ExpectCountIsTheRecords(selection, 60);
}

// Rows inserted after the read began: the count says more rows than the reader reads. The
// iteration ends at the rows read, where the count, asked again, ends, and no position below
// the final count fails.
TEST_P(SelectionCount, ACountAboveTheRowsGivesWayToTheRowsRead) {
    Fill(40);
    dataobjects::SetSelectionReadSettings(30000, 5, 15);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    Fill(m_connection, 1000, 1010);
    ASSERT_EQ(selection->GetCountFromDB(CountText()), S_OK);
    EXPECT_EQ(Iterate(selection), 40);
    ExpectCountIsTheRecords(selection, 40);
    // And a count that comes in only now changes nothing.
    ASSERT_EQ(selection->GetCountFromDB(CountText()), S_OK);
    ExpectCountIsTheRecords(selection, 40);
}

// A read cut short by BreakUpdate: the count is the rows kept.
TEST_P(SelectionCount, ABreakLeavesTheCountAtTheRowsKept) {
    Fill(60);
    dataobjects::SetSelectionReadSettings(30000, 5, 15);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    ASSERT_EQ(selection->BreakUpdate(), S_OK);
    WaitForTheRead(selection);
    const LONG kept = static_cast<LONG>(selection->GetEntries().size());
    EXPECT_GE(kept, 5);
    ExpectCountIsTheRecords(selection, kept);
}

// An entry removed while the reader reads is not counted again when the read ends.
TEST_P(SelectionCount, AnEntryRemovedDuringTheReadStaysUncounted) {
    Fill(40);
    dataobjects::SetSelectionReadSettings(30000, 5, 15);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    ASSERT_EQ(selection->Remove(0), S_OK);
    WaitForTheRead(selection);
    ExpectCountIsTheRecords(selection, 39);
}

} // namespace
