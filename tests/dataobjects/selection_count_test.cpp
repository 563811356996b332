// A selection's count against its records on both personalities. The reader counts the rows in
// the snapshot it reads them from, so whatever another connection inserts or deletes meanwhile,
// the count read at any time is the number of records the selection will hold: every position
// below it gives a record id. The writes of the second connection are put between the reader's
// blocks by the test itself, and the reader is held at a block until the test has read the count.
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/selection_cache.h"
#include "selection_reader_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace {

using selreadertest::SelectionReaderTest;

class SelectionCount : public SelectionReaderTest {
protected:
    void TearDown() override {
        dataobjects::SetSelectionBlockStart(nullptr);
        dataobjects::SetSelectionReadSettings(100000, 2000, 0);
        SelectionReaderTest::TearDown();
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

    // Iterates over the positions as a caller does, asking the count at each step and ending at
    // the first position that fails. The positions visited.
    static LONG Iterate(CVantrelSelection* selection) {
        LONG position = 0;
        for (; position < Count(selection); ++position) {
            LONG id = 0;
            if (FAILED(selection->GetRecId(position, &id)))
                break;
        }
        return position;
    }
};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionCount, testing::Values(false, true),
                         selreadertest::PersonalityName);

// Writes committed after the count changes nothing.
TEST_P(SelectionCount, ACountAfterTheReadChangesNothing) {
    Fill(30);
    dataobjects::SetSelectionReadSettings(30000, 5, 0);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    WaitForTheRead(selection);
    ExpectCountIsTheRecords(selection, 30);

    Fill(m_connection, 1000, 1005);
    ExpectCountIsTheRecords(selection, 30);
    Run("DELETE FROM ITEMS WHERE QELKEY < 20");
    ExpectCountIsTheRecords(selection, 30);
}

// Rows inserted and deleted by another connection after the read began, before the reader counts
// and between its later blocks: the count read while the reader still reads is the number of
// records the read finds, an iteration that asks the count at each step visits all of them, and
// no position below the count fails.
TEST_P(SelectionCount, WritesDuringTheReadLeaveTheCountAtTheRecordsRead) {
    using Write = std::function<void(_Connection*, long row)>;
    struct Case {
        const char* name;
        int rows;
        long blockSize;
        Write write; // before the reader's block that begins at the row
    } const kCases[] = {
        {"rows deleted before the count", 60, 5,
         [](_Connection* other, long row) {
             if (row == 0)
                 Run(other, "DELETE FROM ITEMS WHERE QELKEY >= 20");
         }},
        {"rows inserted before the count", 40, 5,
         [](_Connection* other, long row) {
             if (row == 0)
                 Fill(other, 1000, 1010);
         }},
        {"rows inserted and deleted before every block", 100, 7,
         [](_Connection* other, long row) {
             Fill(other, 1000 + static_cast<int>(row), 1003 + static_cast<int>(row));
             Run(other, "DELETE FROM ITEMS WHERE QELKEY = " + std::to_string(99 - row / 7));
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case reads the table anew, not the cached result of the case before.
        m_session->GetSelectionCache()->Invalidate("");
        Run("DELETE FROM ITEMS");
        Fill(c.rows);
        dataobjects::SetSelectionReadSettings(30000, c.blockSize, 0);
        // The reader waits at the start of its third block until the count has been read.
        const long heldAt = 3 * c.blockSize;
        std::promise<void> countRead;
        const std::shared_future<void> counted = countRead.get_future().share();
        dataobjects::SetSelectionBlockStart([&](long row) {
            c.write(m_connection, row);
            if (row == heldAt)
                counted.wait_for(std::chrono::seconds(60)); // a bound for a failing test only
        });
        CComPtr<CVantrelSelection> selection = Selection("QELKEY");
        EXPECT_EQ(selection->DoUpdate(), S_OK);
        const LONG whileReading = Count(selection);
        EXPECT_LT(static_cast<LONG>(selection->GetEntries().size()), c.rows) << "still reading";
        countRead.set_value();
        EXPECT_EQ(whileReading, c.rows);
        EXPECT_EQ(Iterate(selection), c.rows);
        WaitForTheRead(selection);
        dataobjects::SetSelectionBlockStart(nullptr);
        ExpectCountIsTheRecords(selection, c.rows);
    }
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
