// The session's database utilities on both personalities: DBUtilsSync's modes (a record reloaded
// and the client told, the folders' record caches, the selection cache, the defer flag, the
// single-change tasks and the journal start), its refusals of bad input, and DBUtilsReconnect.
#include "session/vantrel_user.h"

#include "database/connection_base.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_selection.h"
#include "jobs/interval_task_db_datasync_one.h"
#include "jobs/interval_task_list.h"
#include "services_on_database.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using servicestest::ServicesOnDatabase;

// GALL is the group the fixture acts with and S.DOC the entity type of its row, so a change to
// either text here has to be made in SetUp too.
const std::vector<testsupport::EntityTypeRights> kAllRights = {
    {"S.DOC", {}, {{"GALL", "+R+W+D+C+O+G+A"}}}};
constexpr const char* kReconnectedText =
    "Die Verbindung zur Datenquelle konnte erfolgreich wiederhergestellt werden !";
// CacheSelection inserts under this key and SelectionCached looks it up; both have to use the same
// text, or a cleared cache and a wrong key would look alike.
constexpr const char* kSelectionKey = "S_DOCS a";

class DBUtils : public ServicesOnDatabase {
protected:
    // The base comes first because it makes the table and the login that the insert and ActAs
    // need. The client's calls are cleared last, so that what it was told during the login does
    // not show up in Notified().
    void SetUp() override {
        ServicesOnDatabase::SetUp();
        Run("INSERT INTO S_DOCS (QELKEY, NAME, ENTITY_TYPE) VALUES (1, 'one', 'S.DOC')");
        ActAs("GALL", kAllRights);
        m_client->ClearCalls();
    }
    LONG IdOf(IRecordBuffer* record) {
        LONG id = 0;
        EXPECT_EQ(record->get_RecID(&id), S_OK);
        return id;
    }
    // The record the folder hands out for the id (its cached one while it is cached).
    IRecordBuffer* AtId(LONG id) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(Folder()->GetRecordAtRecId(id, &record)))
            return nullptr;
        // The CComPtr gives back its reference on return, so the pointer is borrowed; a caller
        // that needs it past the next clearing of the cache puts it into a CComPtr of its own.
        return record.p; // the cache or the test keeps it
    }
    // Caches a selection of one record under kSelectionKey.
    void CacheSelection() {
        CComPtr<CVantrelSelection> selection;
        // Attach takes over the pointer without an AddRef; an assignment would add a reference
        // that nobody gives back.
        selection.Attach(CVantrelSelection::Create());
        selection->SetFolder(&m_folderDouble);
        selection->SetEntries({{1, "v1"}});
        ASSERT_TRUE(m_session->GetSelectionCache()->Insert(kSelectionKey, *selection));
    }
    // A hit hands out a reference, which is given back at once: asking must not keep the selection
    // alive.
    bool SelectionCached() {
        CVantrelSelection* found = nullptr;
        if (!m_session->GetSelectionCache()->Lookup(kSelectionKey, &found, 0))
            return false;
        found->Release();
        return true;
    }
    // The session's connection entry behind the folder's handle. The tests change it directly to
    // mark the journal start and to spoil the password.
    CConnectionBase* Entry() {
        return m_session->GetDatabaseAccessItem().GetConnectionById(
            Folder()->GetConnectionHandle());
    }

    testsupport::FolderDouble m_folderDouble;
};

// Bool() yields false and true, so each test of the fixture runs once as MSSql and once as Oracle.
INSTANTIATE_TEST_SUITE_P(Personalities, DBUtils, testing::Bool(), servicestest::PersonalityName);

// A refusal answers 0 just as a success does, so the missing notification and the unchanged defer
// flag are what show that nothing was done.
TEST_P(DBUtils, BadInputAndUnknownModesDoNothing) {
    CComPtr<IRecordBuffer> record = Stored(1);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<VTL_DB_WD> onRecord = Context(record);
    std::unique_ptr<VTL_DB_WD> onFolder = Context(nullptr);
    std::unique_ptr<VTL_DB_WD> otherTag = Context(record);
    // Apart from its tag this context equals the good one, so the tag alone can be the reason for
    // the refusal. memcpy reads the full size of the field, so the literal must not be shorter
    // than it.
    std::memcpy(otherTag->tag, "VTL_XX_WD", sizeof otherTag->tag);
    struct Case {
        const char* what;
        VTL_DB_WD* context;
        int mode;
    } const kCases[] = {
        {"no context, mode 1", nullptr, 1},
        {"no context, mode 101", nullptr, 101},
        {"another tag", otherTag.get(), 1},
        {"no record, mode 1", onFolder.get(), 1},
        {"no record, mode 101", onFolder.get(), 101},
        {"mode 0", onRecord.get(), 0},
        {"mode 5", onRecord.get(), 5},
        {"mode 12", onRecord.get(), 12},
        {"mode 100", onRecord.get(), 100},
        {"mode -1", onRecord.get(), -1},
    };
    // The flag starts as false because modes 3 and 11 turn it on; a bad mode taken for one of them
    // would show.
    m_session->SetDeferDBDataSync(false);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_session->DBUtilsSync(c.context, c.mode), 0);
        EXPECT_EQ(Notified(), "");
        EXPECT_FALSE(m_session->IsDeferringDBDataSync());
    }
    // The right tag is put back before the context is destroyed at the end of the test.
    std::memcpy(otherTag->tag, script::kVtlDbWdTag, sizeof otherTag->tag);
}

// The four steps share one record and one context and build on each other. With the row there,
// mode 1 tells action 3 and mode 101 tells 103; once it is deleted both tell 1, and the record
// keeps the last values it loaded, here 'again'.
TEST_P(DBUtils, Modes1And101ReloadTheRecordAndTellTheClientWhetherItIsThere) {
    CComPtr<IRecordBuffer> record = Stored(1);
    ASSERT_NE(record, nullptr);
    const LONG id = IdOf(record);
    const std::string idText = std::to_string(id);
    std::unique_ptr<VTL_DB_WD> context = Context(record);
    struct Case {
        const char* change; // by another client, before the call
        int mode;
        const char* notified;
        const char* name; // the record's NAME afterwards
    } const kCases[] = {
        {"UPDATE S_DOCS SET NAME = 'changed'", 1, "3", "changed"},
        {"UPDATE S_DOCS SET NAME = 'again'", 101, "103", "again"},
        {"DELETE FROM S_DOCS", 1, "1", "again"},
        {"", 101, "1", "again"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.change);
        // The last case changes nothing: the row is still gone from the case before, which is why
        // the order of the table matters.
        if (*c.change != '\0')
            Run(c.change);
        m_client->ClearCalls();
        EXPECT_EQ(m_session->DBUtilsSync(context.get(), c.mode), 0);
        EXPECT_EQ(Notified(), std::string(c.notified) + ",S_DOCS," + idText);
        EXPECT_EQ(Text(record, u"NAME"), c.name);
    }

    // A record whose id cannot be read: the client hears that it is gone.
    CComPtr<IRecordBuffer> fresh;
    ASSERT_EQ(Folder()->CreateBuffer(&fresh), S_OK);
    m_client->ClearCalls();
    // The temporary context lives to the end of this statement, long enough for the call.
    EXPECT_EQ(m_session->DBUtilsSync(Context(fresh).get(), 1), 0);
    EXPECT_EQ(Notified(), "1,S_DOCS,0");
}

// These modes work without a context, hence the null pointer below. One session serves all cases,
// so each pass first builds everything a mode might clear and then checks both what went and what
// stayed.
TEST_P(DBUtils, EachModeClearsNotifiesAndSetsWhatItShould) {
    const LONG id = IdOf(Stored(1));
    CIntervalTaskList& tasks = m_session->GetIntervalTaskList();
    struct Case {
        int mode;
        bool cachesCleared;
        bool selectionsCleared;
        bool tasksAndJournal; // single-change tasks removed, journal start moved
        const char* notified;
        bool deferBefore, deferAfter;
    } const kCases[] = {
        {2, false, true, false, "10,,0", false, false}, {3, true, true, true, "10,,0", false, true},
        {4, true, true, false, "", true, true},         {10, false, false, false, "", true, false},
        {11, false, false, false, "", false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        // Holding the old record through the call keeps its memory in use, so a record made
        // afterwards cannot get the same address and the comparison of pointers below is reliable.
        CComPtr<IRecordBuffer> cached = AtId(id);
        ASSERT_NE(cached, nullptr);
        ASSERT_EQ(AtId(id), cached.p) << "a read by id is cached";
        CacheSelection();
        tasks.DeleteAllTasks();
        // Two single-change tasks, added with either value of the second argument: the name is
        // gone from the list only when the removal reached both. KEEP has to survive in all modes.
        tasks.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(Folder(), "S_DOCS", 3, "k", 0),
                      true);
        tasks.AddTask(std::make_unique<CIntervalTaskDbDatasyncOne>(Folder(), "S_DOCS", 2, "k", 0),
                      false);
        tasks.AddTask(std::make_unique<CIntervalTask>("KEEP", false, 1000), false);
        {
            // The journal gets a line so that MAX(ID) below is a number; for an empty table Rows
            // would give "-", on which std::stoi throws.
            CVantrelConnection other(m_session.p, "QELDefaultConnection");
            ASSERT_EQ(other.WriteDMLLog(logintest::B("S_DOCS"), 3, logintest::B("QELKEY=1")), S_OK);
        }
        // -5 marks the journal start as untouched: modes 3 and 4 move it to the highest ID in
        // DML_LOG, the others leave the -5.
        Entry()->SetLastJournalID(-5);
        // Modes 3, 10 and 11 start from the opposite of what they are to set, so a mode that did
        // nothing would fail.
        m_session->SetDeferDBDataSync(c.deferBefore);
        m_client->ClearCalls();

        EXPECT_EQ(m_session->DBUtilsSync(nullptr, c.mode), 0);
        EXPECT_EQ(AtId(id) != cached.p, c.cachesCleared);
        EXPECT_EQ(!SelectionCached(), c.selectionsCleared);
        EXPECT_EQ(!tasks.TaskExists("ONEDATASYNC"), c.tasksAndJournal);
        EXPECT_TRUE(tasks.TaskExists("KEEP"));
        EXPECT_EQ(Entry()->GetLastJournalID(),
                  c.tasksAndJournal ? std::stoi(Rows("SELECT MAX(ID) FROM DML_LOG")) : -5);
        EXPECT_EQ(Notified(), c.notified);
        EXPECT_EQ(m_session->IsDeferringDBDataSync(), c.deferAfter);
    }
}

TEST_P(DBUtils, ReconnectTellsTheUserOnceTheFolderConnectionIsLiveAgain) {
    // Each text is closed by a bar, so comparing with one text and one bar also proves that the
    // message came once.
    const auto shownTexts = [this] {
        std::string texts;
        for (const auto& call : m_client->CallsOf("MessageBox"))
            texts += call.args[0] + "|";
        return texts;
    };
    // The shipped texts hold it; the session shows the text of its own dictionary.
    EXPECT_EQ(CVANTRELUser::Create()->GetUtexText("GUI1451"), kReconnectedText);
    const std::string shown = m_session->GetUtexText("GUI1451");

    // The session's own connection was closed; the folder's handle connects again.
    m_session->GetDefaultConnection()->Close();
    // The cached selection shows whether the reconnect got as far as clearing: it is gone after a
    // success and still there after the failure further down.
    CacheSelection();
    EXPECT_EQ(m_session->DBUtilsReconnect(Context(nullptr).get()), 0);
    EXPECT_EQ(shownTexts(), shown + "|");
    EXPECT_EQ(Notified(), "10,,0");
    EXPECT_FALSE(SelectionCached());

    // Without a folder object nothing is tried.
    m_client->ClearCalls();
    // The context has its session but no folder, so the missing folder alone leads to -1.
    VTL_DB_WD withoutFolder;
    withoutFolder.setCU(m_session.p);
    EXPECT_EQ(m_session->DBUtilsReconnect(&withoutFolder), -1);
    EXPECT_EQ(m_session->DBUtilsReconnect(nullptr), -1);
    EXPECT_EQ(m_client->Calls().size(), 0u);

    // A connection that cannot be made again: the connect failure is shown, nothing else, and
    // the caller hears of the failure.
    Entry()->SetDBPassword("no longer valid");
    CacheSelection();
    EXPECT_EQ(m_session->DBUtilsReconnect(Context(nullptr).get()), -1);
    // The calls were cleared before the refused contexts and those made none, so the texts here
    // come from the failed attempt alone.
    EXPECT_EQ(shownTexts().find(shown), std::string::npos);
    EXPECT_EQ(Notified(), "");
    EXPECT_TRUE(SelectionCached());
}

} // namespace
