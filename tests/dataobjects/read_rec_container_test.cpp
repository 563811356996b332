// The selection's reader: the first block before DoUpdate returns, the total, the waits for later
// positions, a break, the pacing and the sort values, on both personalities.
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/selection_cache.h"
#include "selection_reader_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using selreadertest::SelectionReaderTest;
using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionReaderTest, testing::Values(false, true),
                         selreadertest::PersonalityName);

// A result below the block size: read whole before DoUpdate returns, the total is what was read
// (no count: rows added after the read began would show in one).
TEST_P(SelectionReaderTest, BelowABlockTheTotalIsTheRowsRead) {
    Fill(20);
    dataobjects::SetSelectionReadSettings(30000, 50, 20);
    CComPtr<CVantrelSelection> selection = Selection();
    auto added = AddRowsOnceTheReadBegan(selection);
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    added.get();
    EXPECT_EQ(Count(selection), 20);
    EXPECT_EQ(selection->GetEntries().size(), 20u);
    LONG id = 0;
    EXPECT_EQ(selection->GetRecId(20, &id), E_INVALIDARG);
}

// Above the block size DoUpdate returns with the counted total; a wait beyond the block lasts
// until the look-ahead past the wanted position has been read.
TEST_P(SelectionReaderTest, AboveABlockTheTotalIsCountedAndLaterPositionsWaitForTheLookAhead) {
    Fill(300);
    dataobjects::SetSelectionReadSettings(30000, 10, 8);
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    EXPECT_EQ(Count(selection), 300);
    EXPECT_GE(selection->GetEntries().size(), 10u);
    EXPECT_LT(selection->GetEntries().size(), 90u) << "the reader should still be reading";
    LONG id = 0;
    ASSERT_EQ(selection->GetRecId(90, &id), S_OK);
    EXPECT_NE(id, 0);
    EXPECT_GE(selection->GetEntries().size(), 291u);
    ASSERT_EQ(selection->GetRecId(299, &id), S_OK);
    CComBSTR last;
    ASSERT_EQ(selection->GetSortValueAt(299, &last), S_OK);
    EXPECT_EQ(last.ToAnsi(), "299.00000");
    EXPECT_EQ(selection->GetRecId(300, &id), E_INVALIDARG);
}

// A position past the rows the reader reads (rows added after its read began are neither read
// nor counted): a waiter for it wakes when the read ends, not at the time-out.
TEST_P(SelectionReaderTest, APositionNeverReachedWakesAtTheEnd) {
    Fill(20);
    dataobjects::SetSelectionReadSettings(30000, 5, 50);
    CComPtr<CVantrelSelection> selection = Selection();
    auto added = AddRowsOnceTheReadBegan(selection);
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    added.get();
    EXPECT_EQ(Count(selection), 20);
    // A wait that ran out of time fails (E_FAIL); one woken at the end finds no such position.
    CComBSTR value;
    EXPECT_EQ(selection->GetSortValueAt(22, &value), E_INVALIDARG);
    LONG id = 0;
    EXPECT_EQ(selection->GetRecId(22, &id), E_INVALIDARG);
    EXPECT_EQ(selection->GetEntries().size(), 20u);
    EXPECT_EQ(Count(selection), 20) << "a read to the end gives the number read";
}

TEST_P(SelectionReaderTest, BreakUpdateKeepsTheRowsReadAndWakesTheWaiters) {
    Fill(200);
    dataobjects::SetSelectionReadSettings(30000, 10, 20);
    CComPtr<CVantrelSelection> selection = Selection();
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    // A wait that ran out of time fails (E_FAIL); one woken by the break finds no such position.
    auto waiter = std::async(std::launch::async, [&] {
        CComBSTR value;
        return selection->GetSortValueAt(150, &value);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(selection->BreakUpdate(), S_OK);
    EXPECT_EQ(waiter.get(), E_INVALIDARG);
    LONG past = 0;
    EXPECT_EQ(selection->GetRecId(150, &past), E_INVALIDARG);
    const size_t kept = selection->GetEntries().size();
    EXPECT_GE(kept, 10u);
    EXPECT_LT(kept, 150u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(selection->GetEntries().size(), kept) << "the reader should have ended";
    LONG id = 0;
    EXPECT_EQ(selection->GetRecId(5, &id), S_OK);
    VARIANT_BOOL running = VARIANT_TRUE;
    ASSERT_EQ(selection->IsUpdateRunning(&running), S_OK);
    EXPECT_EQ(running, VARIANT_FALSE);
}

TEST_P(SelectionReaderTest, UpdateRunningEndsWithDoUpdateWhileTheReaderReadsOn) {
    Fill(60);
    dataobjects::SetSelectionReadSettings(30000, 10, 20);
    CComPtr<CVantrelSelection> selection = Selection();
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    VARIANT_BOOL running = VARIANT_TRUE;
    ASSERT_EQ(selection->IsUpdateRunning(&running), S_OK);
    EXPECT_EQ(running, VARIANT_FALSE);
    EXPECT_LT(selection->GetEntries().size(), 60u) << "the reader should still be reading";
}

// The database's reason the thread's error info holds, or "" without one.
std::string ThreadErrorText() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return {};
    CComBSTR description;
    info->GetDescription(&description);
    return description.ToAnsi();
}

// A fetch the database refuses after the first rows (a division by zero at the row with key 7)
// fails the read with the database's reason in the error log and as the thread's error info,
// whether it comes within the first block (DoUpdate fails) or after it, on the reader's thread
// (the count, the positions not read and the operations on the whole result fail). The rows read
// are no result: none is cached, so a second read fails again.
TEST_P(SelectionReaderTest, AFetchThatFailsAfterTheFirstRowsFailsTheRead) {
    Fill(12);
    for (const long blockSize : {50L, 3L}) {
        SCOPED_TRACE(blockSize);
        dataobjects::SetSelectionReadSettings(30000, blockSize, 0);
        for (int attempt = 0; attempt < 2; ++attempt) {
            CComPtr<CVantrelSelection> selection = Selection("QELKEY");
            ASSERT_EQ(selection->And(dbtest::B("1 / (QELKEY - 7) > -100")), S_OK);
            SetErrorInfo(0, nullptr);
            LONG count = -1;
            LONG id = 0;
            if (blockSize > 7) {
                EXPECT_EQ(selection->DoUpdate(), E_FAIL);
            } else {
                ASSERT_EQ(selection->DoUpdate(), S_OK);
                EXPECT_EQ(selection->GetRecId(9, &id), E_FAIL);
                EXPECT_EQ(selection->GetRecId(2, &id), S_OK) << "a row read stays readable";
                CComPtr<IVantrelSelection> clone;
                EXPECT_EQ(selection->Clone(&clone), E_FAIL);
                SetErrorInfo(0, nullptr);
            }
            EXPECT_EQ(selection->get_Count(&count), E_FAIL) << count;
            const std::string reason = ThreadErrorText();
            EXPECT_NE(reason, "");
            EXPECT_NE(testsupport::ReadFile("errlog.err").find(reason), std::string::npos)
                << reason;
            // Emptied, the selection is whole again.
            EXPECT_EQ(selection->RemoveAll(), S_OK);
            EXPECT_EQ(selection->get_Count(&count), S_OK);
            EXPECT_EQ(count, 0);
        }
    }
}

// A pausing reader sleeps before the first ten rows of every block: 10 + 10 + 5 pauses for 45
// rows in blocks of 20.
TEST_P(SelectionReaderTest, APausingReaderSleepsAtTheStartOfEachBlock) {
    Fill(45);
    dataobjects::SetSelectionReadSettings(30000, 20, 30);
    CComPtr<CVantrelSelection> selection = Selection();
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    LONG id = 0;
    ASSERT_EQ(selection->GetRecId(44, &id), S_OK);
    EXPECT_GE(MillisecondsSince(start), 25 * 30);
}

// Sort values by the column's bound type: texts as they are, numbers with the column's
// decimals, dates as sortable texts, empty for nulls.
TEST_P(SelectionReaderTest, SortValuesFollowTheColumnsType) {
    Run("INSERT INTO ITEMS VALUES (1, 'Pump', 12.5, " + Date("2009-01-14 10:30:00") + ", 42)");
    Run("INSERT INTO ITEMS VALUES (2, 'bolt', -3, " + Date("1999-12-31 23:59:59") + ", -7)");
    Run("INSERT INTO ITEMS VALUES (3, NULL, 0, NULL, NULL)");
    Run("INSERT INTO ITEMS (QELKEY) VALUES (4)");
    struct Case {
        const char* field;
        std::multiset<std::string> want;
    };
    const Case kCases[] = {
        {"PRICE", {"", "-3.00", "0.00", "12.50"}},
        {"NAME", {"", "", "Pump", "bolt"}},
        {"CREATED", {"", "", "1999-12-31 23:59:59", "2009-01-14 10:30:00"}},
        {"N", {"", "", "-7", "42"}},
        {"QELKEY", {"1.00000", "2.00000", "3.00000", "4.00000"}},
    };
    for (const Case& c : kCases) {
        CComPtr<CVantrelSelection> selection = Selection(c.field);
        ASSERT_EQ(selection->DoUpdate(), S_OK) << c.field;
        LONG id = 0;
        ASSERT_EQ(selection->GetRecId(3, &id), S_OK) << c.field;
        std::multiset<std::string> got;
        for (const auto& entry : selection->GetEntries())
            got.insert(entry.sortValue);
        EXPECT_EQ(got, c.want) << c.field;
    }
}

// Columns of a type the binding does not know (an integer) are read as text; the folder's trace
// bit 2 asks for a line about each.
TEST_P(SelectionReaderTest, ColumnsOfOtherTypesAreReadAsTextWithATraceLine) {
    Run("INSERT INTO ITEMS (QELKEY, N) VALUES (1, 42)");
    struct Case {
        int trace;
        int wantLines;
    };
    const Case kCases[] = {{0, 0}, {2, 1}};
    for (const Case& c : kCases) {
        m_session->GetEnvironment().put(("_DB_TRACE_=" + std::to_string(c.trace)).c_str());
        const int before = dbtest::LinesWithCode("dw_error.err", 2122);
        m_session->GetSelectionCache()->Invalidate(""); // each case reads the database
        CComPtr<CVantrelSelection> selection = Selection("N");
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        CComBSTR value;
        ASSERT_EQ(selection->GetSortValueAt(0, &value), S_OK);
        EXPECT_EQ(value.ToAnsi(), "42");
        EXPECT_EQ(dbtest::LinesWithCode("dw_error.err", 2122) - before, c.wantLines)
            << "trace " << c.trace;
    }
}

// A key of a float column packs as the number, through a selection as through a record buffer.
TEST_P(SelectionReaderTest, AFloatKeyGetsTheSameIdThroughASelectionAndARecord) {
    Run("CREATE TABLE FKEYS (FK float NOT NULL PRIMARY KEY, NAME varchar(10))");
    Run("INSERT INTO FKEYS VALUES (1.25, 'a')");
    Run("INSERT INTO FKEYS VALUES (2.5, 'b')");
    CComPtr<CVantrelSelection> selection = Selection("FK", "FKEYS");
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    LONG fromSelection = 0;
    ASSERT_EQ(selection->GetRecId(0, &fromSelection), S_OK);
    CVantrelFolder* folder = Folder("FKEYS");
    CComPtr<IRecordBuffer> buffer;
    ASSERT_EQ(folder->GetRecordAtRecId(fromSelection, &buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    LONG fromRecord = 0;
    ASSERT_EQ(folder->buildRecID(buffer, &fromRecord), S_OK);
    EXPECT_EQ(fromRecord, fromSelection);
    CComBSTR sortValue;
    ASSERT_EQ(selection->GetSortValueAt(0, &sortValue), S_OK);
    EXPECT_EQ(sortValue.ToAnsi(), "1.25");
}

} // namespace
