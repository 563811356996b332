// A change of a base-table row carried to the folders of a logged-in session, on both database
// personalities: which record ids the client is told of, which cached records and text lists are
// dropped, how a deleted row is found by its key and served to the next folder from the
// deleted-record cache, and what the database trace shows.
#include "dataobjects/vantrel_folder.h"

#include "base/kernel_rights.h"
#include "session/demo_session_on_database.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "sync_deleted_cache_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using deletedcachetest::g_seconds;
using Told = std::vector<std::string>;

constexpr const char* kTable = "DEMO_DOCUMENT";
constexpr int kDelete = 1;
constexpr int kInsert = 2;
constexpr int kUpdate = 3;

// The demo table with two documents, 4711 (price 50) and 4712 (price 500), lines 1 and 2 of 4711
// and line 3 of 4712, and the folders of a logged-in demo session on them:
// - DEMO_DOCUMENT, on the table itself;
// - V_CHEAP, a view of the documents below 100, keyed like the table;
// - V_DOCLINES, a view of the lines with their document, keyed QELKEY and LINE_NO.
class FolderDataSync : public logintest::DemoSessionOnDatabase,
                       public testing::WithParamInterface<bool> {
protected:
    FolderDataSync() : DemoSessionOnDatabase(GetParam()) {}
    void SetUp() override {
        LoginOnDatabase::SetUp();
        Run("CREATE TABLE DOC_LINE (LINE_NO numeric(5,0) NOT NULL PRIMARY KEY, DOC numeric(18,5) "
            "NOT NULL, TEXT varchar(40))");
        Run("CREATE VIEW V_CHEAP (QELKEY, TITLE, PRICE) AS SELECT d.QELKEY, d.TITLE, d.PRICE "
            "FROM DEMO_DOCUMENT d WHERE d.PRICE < 100");
        Run("CREATE VIEW V_DOCLINES (QELKEY, LINE_NO, TITLE) AS SELECT d.QELKEY, l.LINE_NO, "
            "d.TITLE FROM DEMO_DOCUMENT d, DOC_LINE l WHERE l.DOC = d.QELKEY");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (4711, 'Pump', 50)");
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE) VALUES (4712, 'Valve', 500)");
        for (const char* line : {"1, 4711", "2, 4711", "3, 4712"})
            Run(std::string("INSERT INTO DOC_LINE (LINE_NO, DOC) VALUES (") + line + ")");
        ASSERT_NO_FATAL_FAILURE(LogInDemo());
        for (const char* name : {kTable, "V_CHEAP", "V_DOCLINES"})
            ASSERT_NE(Folder(name), nullptr) << name;
        m_client->ClearCalls();
    }

    CVantrelFolder* Folder(const char* name) { return m_session->GetFolderByName(name); }
    // The record id of the key values (QELKEY, and LINE_NO when given) in the folder.
    LONG Id(const char* folder, double key, double line = 0) {
        CComPtr<IRecordBuffer> probe;
        LONG id = 0;
        EXPECT_EQ(Folder(folder)->CreateBuffer(&probe), S_OK);
        probe->SetValue(CComVariant(u"QELKEY"), CComVariant(key));
        if (line > 0)
            probe->SetValue(CComVariant(u"LINE_NO"), CComVariant(line));
        EXPECT_EQ(Folder(folder)->buildRecID(probe, &id), S_OK) << folder;
        return id;
    }
    // The folder's record of the id as it hands it out (from its record cache when it holds it),
    // or null.
    CComPtr<IRecordBuffer> Record(const char* folder, LONG id) {
        const KernelRights rights(m_session->GetKernelRightsCounter());
        CComPtr<IRecordBuffer> record;
        (void)Folder(folder)->GetRecordAtRecId(id, &record); // a record it cannot give is null
        return record;
    }
    // Runs the change on the folder: the task's enable test, then its work.
    void Sync(const char* folder, int action, const std::string& key,
              const char* baseTable = kTable) {
        Folder(folder)->DBDataSyncOneCheck(baseTable, action, key);
        EXPECT_EQ(Folder(folder)->DBDataSyncOne(baseTable, action, key), 0);
    }
    // The client's NotifyAction calls as "<action> <folder> <record id>", then forgotten.
    Told TakeTold() {
        Told told;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            told.push_back(call.args.at(0) + " " + call.args.at(1) + " " + call.args.at(2));
        m_client->ClearCalls();
        return told;
    }
    static std::string Line(int action, const char* folder, LONG id) {
        return std::to_string(action) + " " + folder + " " + std::to_string(id);
    }
    // Turns on the data-sync trace of the database trace.
    void TraceDataSync() { m_session->GetEnvironment().put("_DB_TRACE_=4096"); }
    // The database trace written since the last call.
    std::string TakeTrace() {
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        const std::string taken = trace.substr(std::min(m_traceRead, trace.size()));
        m_traceRead = trace.size();
        return taken;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    deletedcachetest::TestClock m_clock;
    size_t m_traceRead = 0;
};

INSTANTIATE_TEST_SUITE_P(Personalities, FolderDataSync, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MsSql";
                         });

TEST_P(FolderDataSync, AChangeOfATableTheViewDoesNotReadChangesNothing) {
    const LONG id = Id("V_CHEAP", 4711);
    const CComPtr<IRecordBuffer> cached = Record("V_CHEAP", id);
    ASSERT_NE(cached, nullptr);
    Folder("V_CHEAP")->GetTextListCache().Put("DB:V_CHEAP,TITLE,", "Pump\n");
    for (const int action : {kDelete, kInsert, kUpdate}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(Folder("V_CHEAP")->DBDataSyncOneCheck("DOC_LINE", action, "LINE_NO=1"),
                  action != kInsert);
        EXPECT_EQ(Folder("V_CHEAP")->DBDataSyncOne("DOC_LINE", action, "LINE_NO=1"), 0);
        EXPECT_EQ(TakeTold(), Told{});
        EXPECT_EQ(Record("V_CHEAP", id), cached);
        std::string list;
        EXPECT_TRUE(Folder("V_CHEAP")->GetTextListCache().Get("DB:V_CHEAP,TITLE,", list));
    }
}

TEST_P(FolderDataSync, EveryChangeThatReachesTheFolderDropsTheTextListsNamingIt) {
    const LONG id = Id(kTable, 4712);
    const CComPtr<IRecordBuffer> cached = Record(kTable, id);
    TextListCache& lists = Folder("V_CHEAP")->GetTextListCache();
    TextListCache& tableLists = Folder(kTable)->GetTextListCache();
    // Actions other than the three drop the lists and nothing else.
    for (const int action : {kDelete, kInsert, kUpdate, 0, 4}) {
        SCOPED_TRACE(action);
        lists.Put("DB:V_CHEAP,TITLE,PRICE<100", "Pump\n");
        lists.Put("db:v_cheap,price,", "50\n");
        lists.Put("SEL:$(TITLE)", "Pump\n");
        tableLists.Put("DB:DEMO_DOCUMENT,TITLE,", "Pump\nValve\n");
        Sync("V_CHEAP", action, "QELKEY=4712");
        std::string list;
        EXPECT_FALSE(lists.Get("DB:V_CHEAP,TITLE,PRICE<100", list));
        EXPECT_FALSE(lists.Get("DB:V_CHEAP,PRICE,", list));
        EXPECT_TRUE(lists.Get("SEL:$(TITLE)", list));
        EXPECT_TRUE(tableLists.Get("DB:DEMO_DOCUMENT,TITLE,", list)) << "another folder's";
        if (action < kDelete || action > kUpdate) {
            EXPECT_EQ(TakeTold(), Told{});
        }
        Sync(kTable, action, "QELKEY=4711");
        EXPECT_FALSE(tableLists.Get("DB:DEMO_DOCUMENT,TITLE,", list));
        EXPECT_EQ(Record(kTable, id), cached) << "another row's record stays";
        TakeTold();
    }
    // The enable test of an insert drops them too.
    lists.Put("DB:V_CHEAP,TITLE,", "Pump\n");
    EXPECT_TRUE(Folder("V_CHEAP")->DBDataSyncOneCheck(kTable, kInsert, "QELKEY=4711"));
    std::string list;
    EXPECT_FALSE(lists.Get("DB:V_CHEAP,TITLE,", list));
}

TEST_P(FolderDataSync, AnInsertTellsEachMatchingRecordOnce) {
    TraceDataSync();
    struct Case {
        const char* folder;
        const char* key;
        Told want;
    } const cases[] = {
        {kTable, "QELKEY=4711", {Line(kInsert, kTable, Id(kTable, 4711))}},
        {"V_CHEAP", "QELKEY=4711", {Line(kInsert, "V_CHEAP", Id("V_CHEAP", 4711))}},
        {"V_CHEAP", "QELKEY=4712", {}},
        {"V_DOCLINES",
         "QELKEY=4711",
         {Line(kInsert, "V_DOCLINES", Id("V_DOCLINES", 4711, 1)),
          Line(kInsert, "V_DOCLINES", Id("V_DOCLINES", 4711, 2))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.key);
        EXPECT_TRUE(Folder(c.folder)->DBDataSyncOneCheck(kTable, kInsert, c.key));
        EXPECT_EQ(Folder(c.folder)->DBDataSyncOne(kTable, kInsert, c.key), 0);
        Told told = TakeTold();
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, c.want);
        const std::string trace = TakeTrace();
        const std::string selected = std::string("DBDataSyncOne: Action = 2 ; Created Selection "
                                                 "with Base-Where='") +
                                     c.key + "'; View-Where = '" + c.key + "'; Count='" +
                                     std::to_string(c.want.size()) + "'";
        EXPECT_TRUE(Has(trace, selected)) << trace;
        for (const std::string& line : c.want) {
            const std::string id = line.substr(line.rfind(' ') + 1);
            EXPECT_TRUE(Has(trace, "DBDataSyncOne x:Start")) << trace;
            EXPECT_TRUE(Has(trace, std::string("Notify Action=2, Foldername=") + c.folder +
                                       ", RecID=" + id))
                << trace;
        }
    }
    // A new row of a table that the view does not read.
    EXPECT_FALSE(Folder("V_CHEAP")->DBDataSyncOneCheck("DOC_LINE", kInsert, "LINE_NO=1"));
}

TEST_P(FolderDataSync, AnUpdateOfACachedRecordDropsItAndTellsOnce) {
    const LONG id = Id(kTable, 4711);
    const LONG other = Id(kTable, 4712);
    const CComPtr<IRecordBuffer> before = Record(kTable, id);
    const CComPtr<IRecordBuffer> otherBefore = Record(kTable, other);
    ASSERT_NE(before, nullptr);
    Run("UPDATE DEMO_DOCUMENT SET TITLE = 'Pump, new' WHERE QELKEY = 4711");
    TraceDataSync();
    Sync(kTable, kUpdate, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kUpdate, kTable, id)});
    const std::string trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "DBDataSyncOne: Recordbuffer (Update) with RECID=" + std::to_string(id) +
                               " found in Cache of Folder DEMO_DOCUMENT"))
        << trace;
    EXPECT_FALSE(Has(trace, "check all RecIDs")) << "the row was told, so it is no deleted row";
    const CComPtr<IRecordBuffer> after = Record(kTable, id);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    CComVariant title;
    after->GetValue(CComVariant(u"TITLE"), &title);
    EXPECT_EQ(CComBSTR(title.bstrVal).ToAnsi(), "Pump, new");
    EXPECT_EQ(Record(kTable, other), otherBefore);
}

TEST_P(FolderDataSync, AnUpdateThatMovesARowOutOfTheViewTellsItsRecordsAndDropsTheCachedOne) {
    const LONG id = Id("V_CHEAP", 4711);
    ASSERT_NE(Record("V_CHEAP", id), nullptr);
    Run("UPDATE DEMO_DOCUMENT SET PRICE = 150 WHERE QELKEY = 4711");
    TraceDataSync();
    // The selection finds nothing; the cached record of the row is dropped and told.
    Sync("V_CHEAP", kUpdate, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kUpdate, "V_CHEAP", id)});
    EXPECT_EQ(Record("V_CHEAP", id), nullptr) << "the view no longer shows the row";
    std::string trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "Notify Action=3, Foldername=V_CHEAP, RecID=" + std::to_string(id)))
        << trace;
    EXPECT_FALSE(Has(trace, "check all RecIDs")) << trace;

    // A folder that holds no record of the row learns of it by the row's key: its own record of
    // the row, though the row is still in the table.
    Sync("V_CHEAP", kUpdate, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kUpdate, "V_CHEAP", id)});
    trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "DBDataSyncOne:Start")) << trace;
    EXPECT_TRUE(Has(trace, "on Action Delete, check all RecIDs")) << trace;
    EXPECT_TRUE(Has(trace, "DBDataSyncOne z:Start")) << trace;
}

TEST_P(FolderDataSync, ADeleteWhileTheCacheNeverHeldARecordOnlyDropsTheTextLists) {
    // The row's id is known to the process, but this folder never cached a record.
    const LONG id = Id(kTable, 4711);
    ASSERT_NE(Record(kTable, id), nullptr);
    ASSERT_EQ(Folder("V_CHEAP")->GetRecordCachePutCount(), 0u);
    Run("DELETE FROM DEMO_DOCUMENT WHERE QELKEY = 4711");
    Folder("V_CHEAP")->GetTextListCache().Put("DB:V_CHEAP,TITLE,", "Pump\n");
    TraceDataSync();
    Sync("V_CHEAP", kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{});
    std::string list;
    EXPECT_FALSE(Folder("V_CHEAP")->GetTextListCache().Get("DB:V_CHEAP,TITLE,", list));
    EXPECT_FALSE(Has(TakeTrace(), "check all RecIDs"));
}

// The row is gone when the change arrives, so it is found by its key in the record-id table: the
// table's folder tells its own record and the records whose key holds the row; a view whose key
// holds the table's key tells its records of the row. Cached records of the row are dropped
// without a word of their own.
TEST_P(FolderDataSync, ADeletedRowIsToldByItsKeyThroughTheTableAndAViewThatHoldsIt) {
    const LONG document = Id(kTable, 4711);
    const LONG line1 = Id("V_DOCLINES", 4711, 1);
    const LONG line2 = Id("V_DOCLINES", 4711, 2);
    const LONG otherLine = Id("V_DOCLINES", 4712, 3);
    for (const auto& [folder, id] : std::vector<std::pair<const char*, LONG>>{
             {kTable, document}, {"V_DOCLINES", line1}, {"V_DOCLINES", otherLine}})
        ASSERT_NE(Record(folder, id), nullptr) << folder << " " << id;
    Run("DELETE FROM DOC_LINE WHERE DOC = 4711");
    Run("DELETE FROM DEMO_DOCUMENT WHERE QELKEY = 4711");
    TraceDataSync();

    Sync(kTable, kDelete, "QELKEY=4711");
    std::vector<LONG> ids{document, line1, line2};
    std::sort(ids.begin(), ids.end());
    Told want;
    for (const LONG id : ids)
        want.push_back(Line(kDelete, kTable, id));
    EXPECT_EQ(TakeTold(), want) << "in ascending order";
    EXPECT_EQ(Record(kTable, document), nullptr);
    std::string trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "DBDataSyncOne iterate Atomlist:Start")) << trace;
    EXPECT_FALSE(Has(trace, "SyncDelCache!")) << trace;

    const CComPtr<IRecordBuffer> otherCached = Record("V_DOCLINES", otherLine);
    Sync("V_DOCLINES", kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), (Told{Line(kDelete, "V_DOCLINES", std::min(line1, line2)),
                                Line(kDelete, "V_DOCLINES", std::max(line1, line2))}));
    EXPECT_EQ(Record("V_DOCLINES", line1), nullptr);
    EXPECT_EQ(Record("V_DOCLINES", otherLine), otherCached);
}

TEST_P(FolderDataSync, ASecondFolderOnTheTableIsServedFromTheDeletedRecordCache) {
    const LONG id = Id(kTable, 4711);
    for (const char* folder : {kTable, "V_CHEAP"})
        ASSERT_NE(Record(folder, id), nullptr) << folder;
    Run("DELETE FROM DEMO_DOCUMENT WHERE QELKEY = 4711");
    TraceDataSync();
    const std::string servedByCache =
        "Notify Action=1, Foldername=V_CHEAP, RecID=" + std::to_string(id) + " (SyncDelCache!)";

    Sync(kTable, kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kDelete, kTable, id)});
    TakeTrace();
    Sync("V_CHEAP", kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kDelete, "V_CHEAP", id)});
    std::string trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "DBDataSyncOne zz:Start")) << trace;
    EXPECT_TRUE(Has(trace, servedByCache)) << trace;
    EXPECT_FALSE(Has(trace, "iterate Atomlist")) << trace;

    // After the window, with new ids handed out, the next check empties the cache; the folder
    // after it searches again.
    g_seconds += 16;
    ASSERT_NE(Record(kTable, Id(kTable, 4712)), nullptr);
    Sync("V_CHEAP", kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kDelete, "V_CHEAP", id)});
    trace = TakeTrace();
    EXPECT_TRUE(Has(trace, servedByCache)) << trace;
    EXPECT_TRUE(Has(trace, "DBDataSyncOne: SyncDelCache reset done")) << trace;
    Sync("V_CHEAP", kDelete, "QELKEY=4711");
    EXPECT_EQ(TakeTold(), Told{Line(kDelete, "V_CHEAP", id)});
    trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "iterate Atomlist")) << trace;
    EXPECT_FALSE(Has(trace, "SyncDelCache!")) << trace;
}

TEST_P(FolderDataSync, ADeleteWhoseKeyNamesNoKeyFieldStopsAfterTheKey) {
    const LONG id = Id(kTable, 4711);
    const CComPtr<IRecordBuffer> cached = Record(kTable, id);
    TraceDataSync();
    Sync(kTable, kDelete, "TITLE='Pump'");
    EXPECT_EQ(TakeTold(), Told{});
    EXPECT_EQ(Record(kTable, id), cached);
    const std::string trace = TakeTrace();
    EXPECT_TRUE(Has(trace, "on Action Delete, check all RecIDs")) << trace;
    EXPECT_FALSE(Has(trace, "iterate Atomlist")) << trace;
}

TEST_P(FolderDataSync, AQuotedTextKeyFindsItsRowAndAFolderWithoutSessionTellsNobody) {
    Run("CREATE TABLE PART (PARTNO varchar(20) NOT NULL PRIMARY KEY, TITLE varchar(40))");
    Run("INSERT INTO PART (PARTNO, TITLE) VALUES ('O''Neil', 'Bolt')");
    CVantrelFolder* folder = Folder("PART");
    ASSERT_NE(folder, nullptr);
    CComPtr<IRecordBuffer> probe;
    ASSERT_EQ(folder->CreateBuffer(&probe), S_OK);
    probe->SetValue(CComVariant(u"PARTNO"), CComVariant(u"O'Neil"));
    LONG id = 0;
    ASSERT_EQ(folder->buildRecID(probe, &id), S_OK);
    ASSERT_NE(Record("PART", id), nullptr);
    Run("DELETE FROM PART");
    Sync("PART", kDelete, "PARTNO='O''Neil'", "PART");
    EXPECT_EQ(TakeTold(), Told{Line(kDelete, "PART", id)});
    EXPECT_EQ(Record("PART", id), nullptr);

    // A folder whose session has ended answers 0 and tells nobody.
    CComPtr<CVantrelFolder> ended;
    ended.Attach(CVantrelFolder::CreateFolder(u"PART", m_session.p));
    ASSERT_TRUE(ended->IsReady());
    ended->ReleaseResources();
    EXPECT_EQ(ended->DBDataSyncOne("PART", kUpdate, "PARTNO='O''Neil'"), 0);
    EXPECT_EQ(ended->DBDataSyncOne("PART", kDelete, "PARTNO='O''Neil'"), 0);
    EXPECT_EQ(TakeTold(), Told{});
}

// The selection reports the database's refusal itself (code 2019, taking the error information
// of the thread with it), and the failure ends the call: no pass over the cache or the row's key.
TEST_P(FolderDataSync, ASelectionTheDatabaseRefusesIsReportedAndEndsTheCall) {
    const LONG id = Id(kTable, 4711);
    const CComPtr<IRecordBuffer> cached = Record(kTable, id);
    Folder(kTable)->GetTextListCache().Put("DB:DEMO_DOCUMENT,TITLE,", "Pump\n");
    TraceDataSync();
    EXPECT_EQ(Folder(kTable)->DBDataSyncOne(kTable, kUpdate, "NO_SUCH_FIELD=1"), 0);
    EXPECT_EQ(TakeTold(), Told{});
    EXPECT_GE(testsupport::LinesWithCode("dw_error.err", 2019), 1) << "the database error";
    std::string list;
    EXPECT_FALSE(Folder(kTable)->GetTextListCache().Get("DB:DEMO_DOCUMENT,TITLE,", list))
        << "what was done before the failure stays done";
    EXPECT_EQ(Record(kTable, id), cached);
    const std::string trace = TakeTrace();
    EXPECT_FALSE(Has(trace, "Created Selection")) << trace;
    EXPECT_FALSE(Has(trace, "check all RecIDs")) << trace;
}

TEST_P(FolderDataSync, AClientThatFailsOrIsMissingIsToldAllTheSame) {
    m_client->Script("NotifyAction", testsupport::Reply(E_FAIL));
    Sync("V_DOCLINES", kInsert, "QELKEY=4711");
    EXPECT_EQ(TakeTold().size(), 2u) << "the second record is told after the first failed";

    const LONG id = Id(kTable, 4711);
    const CComPtr<IRecordBuffer> before = Record(kTable, id);
    m_session->SetUserInteraction(nullptr);
    Sync(kTable, kUpdate, "QELKEY=4711");
    EXPECT_NE(Record(kTable, id), before) << "the stale record is dropped without a client";
}

} // namespace
