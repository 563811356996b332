// DoUpdate with the session's selection cache on both personalities: a repeated query answered
// without the database at the outermost level and read again inside a public function, the other
// direction answered in reverse, a session write that empties the cache, and a read whose counted
// total was above the rows read, which is cached as soon as the read ends.
#include "base/kernel_rights.h"
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/selection_test_support.h"
#include "selection_reader_fixture.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using selectiontest::SelectionOnDatabase;

// How many queries the database trace shows sent.
int Executed() {
    const std::string trace = testsupport::ReadFile("dbms_log.txt");
    int count = 0;
    for (size_t at = trace.find("Execute:"); at != std::string::npos;
         at = trace.find("Execute:", at + 1))
        ++count;
    return count;
}

std::vector<LONG> IdsOf(IVantrelSelection* selection) {
    LONG count = 0;
    EXPECT_EQ(selection->get_Count(&count), S_OK);
    std::vector<LONG> ids;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        EXPECT_EQ(selection->GetRecId(i, &id), S_OK);
        ids.push_back(id);
    }
    return ids;
}

class SelectionCacheUpdate : public SelectionOnDatabase {
protected:
    void SetUp() override {
        SelectionOnDatabase::SetUp();
        LogInAsAnnaOfTech();
        TraceQueries();
    }
    // The cache key of the documents sorted by TITLE without criteria.
    std::string TitleKey() {
        CComBSTR view;
        Folder()->GetViewNameBstr(view);
        return view.ToAnsi() + " TITLE";
    }
    CSelectionCache& Cache() { return *m_session->GetSelectionCache(); }
};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionCacheUpdate, testing::Values(false, true),
                         selectiontest::PersonalityName);

// A document added beside the session shows only where the database is read: at the outermost
// level the cached result answers; inside a public function the query is read, its old result
// dropped and the new one cached under a new slot.
TEST_P(SelectionCacheUpdate, TheOutermostLevelUsesTheCacheAPublicFunctionReadsAgain) {
    CComPtr<IVantrelSelection> first = NewSelection();
    ASSERT_EQ(first->DoUpdate(), S_OK);
    ASSERT_EQ(SortValues(first), "t1,t3,t5,t7");
    const LONG firstSlot = Cache().FindSlot(TitleKey());
    ASSERT_GE(firstSlot, 2);
    Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (8, 't8', 8.5)");
    struct Case {
        int depth;
        const char* want;
        int sent;  // queries sent by the DoUpdate
        LONG slot; // the key's slot afterwards, counted from the first one
    } const kCases[] = {
        {0, "t1,t3,t5,t7", 0, 0},
        {1, "t1,t3,t5,t7,t8", 1, 1},
        {2, "t1,t3,t5,t7,t8", 1, 2},
        {0, "t1,t3,t5,t7,t8", 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ": " + c.want);
        for (int i = 0; i < c.depth; ++i)
            m_session->IncCallDepth();
        const int before = Executed();
        CComPtr<IVantrelSelection> selection = NewSelection();
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        for (int i = 0; i < c.depth; ++i)
            m_session->DecCallDepth();
        EXPECT_EQ(Executed() - before, c.sent);
        EXPECT_EQ(SortValues(selection), c.want);
        EXPECT_EQ(Cache().FindSlot(TitleKey()), firstSlot + c.slot);
    }
    const std::string trace = testsupport::ReadFile("dbms_log.txt");
    EXPECT_NE(trace.find("(Cache!)SELECT QELKEY,TITLE FROM"), std::string::npos);
    EXPECT_NE(trace.find(" (Result found in Cache!)"), std::string::npos);
}

// The other direction of the same sort field is the cached result in reverse; the selection keeps
// its own direction, so that its next DoUpdate reverses again.
TEST_P(SelectionCacheUpdate, DescAfterACompleteAscIsTheCachedResultReversed) {
    CComPtr<IVantrelSelection> ascending = NewSelection();
    ASSERT_EQ(ascending->DoUpdate(), S_OK);
    std::vector<LONG> ids = IdsOf(ascending);
    ASSERT_EQ(ids.size(), 4u);
    const int sent = Executed();
    CComPtr<IVantrelSelection> descending = NewSelection();
    ASSERT_EQ(descending->SetSortFields(CComBSTR(u"TITLE"), CComBSTR(u"DESC")), S_OK);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(descending->DoUpdate(), S_OK);
        EXPECT_EQ(SortValues(descending), "t7,t5,t3,t1") << round;
        EXPECT_EQ(IdsOf(descending), std::vector<LONG>(ids.rbegin(), ids.rend())) << round;
    }
    CComPtr<IVantrelSelection> undirected = NewSelection();
    ASSERT_EQ(undirected->SetSortFields(CComBSTR(u"TITLE"), CComBSTR(u"")), S_OK);
    ASSERT_EQ(undirected->DoUpdate(), S_OK);
    EXPECT_EQ(IdsOf(undirected), ids);
    EXPECT_EQ(Executed(), sent) << "every answer came from the cache";
}

// A record the session writes empties the cache: the same query reads the database again.
TEST_P(SelectionCacheUpdate, AfterARecordWriteOfTheSessionTheQueryIsReadAgain) {
    CComPtr<IVantrelSelection> first = NewSelection();
    ASSERT_EQ(first->DoUpdate(), S_OK);
    ASSERT_EQ(SortValues(first), "t1,t3,t5,t7");
    {
        const KernelRights rights(m_session->GetKernelRightsCounter());
        CComPtr<IRecordBuffer> record;
        ASSERT_EQ(Folder()->CreateBuffer(&record), S_OK);
        ASSERT_EQ(record->SetValue(CComVariant(u"QELKEY"), CComVariant(8.0)), S_OK);
        ASSERT_EQ(record->SetValue(CComVariant(u"TITLE"), CComVariant(u"t8")), S_OK);
        ASSERT_EQ(record->SetValue(CComVariant(u"OWNER"), CComVariant(u"ANNA")), S_OK);
        ASSERT_EQ(record->SetValue(CComVariant(u"RIGHTS"), CComVariant(LONG(1))), S_OK);
        ASSERT_EQ(record->Insert(), S_OK);
    }
    EXPECT_EQ(Cache().FindSlot(TitleKey()), -1);
    const int sent = Executed();
    CComPtr<IVantrelSelection> again = NewSelection();
    ASSERT_EQ(again->DoUpdate(), S_OK);
    EXPECT_EQ(Executed(), sent + 1);
    EXPECT_EQ(SortValues(again), "t1,t3,t5,t7,t8");
}

class SelectionCacheReads : public selreadertest::SelectionReaderTest {};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionCacheReads, testing::Values(false, true),
                         selreadertest::PersonalityName);

// Rows added after the read began are neither read nor counted; the read ends complete and is
// cached at its end, not after a wait's time-out.
TEST_P(SelectionCacheReads, RowsAddedDuringTheReadLeaveTheResultCachedAtOnce) {
    Fill(20);
    dataobjects::SetSelectionReadSettings(30000, 5, 50);
    m_session->GetEnvironment().put("_DB_TRACE_=4");
    CComPtr<CVantrelSelection> first = Selection();
    auto added = std::async(std::launch::async, [&] {
        _ConnectionPtr other = OpenOther();
        while (Count(first) < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Fill(other, 1000, 1005);
    });
    ASSERT_EQ(first->DoUpdate(), S_OK);
    added.get();
    ASSERT_EQ(Count(first), 20);
    // A wait that ran out of time fails (E_FAIL); one woken at the end finds no such position.
    CComBSTR value;
    EXPECT_EQ(first->GetSortValueAt(24, &value), E_INVALIDARG) << "woken by the reader's end";
    LONG id = 0;
    EXPECT_EQ(first->GetRecId(24, &id), E_INVALIDARG);
    const int sent = Executed();
    CComPtr<CVantrelSelection> second = Selection();
    ASSERT_EQ(second->DoUpdate(), S_OK);
    EXPECT_EQ(Executed(), sent) << "answered by the cache";
    EXPECT_EQ(Count(second), 20);
    EXPECT_EQ(second->GetEntries().size(), 20u);
}

} // namespace
