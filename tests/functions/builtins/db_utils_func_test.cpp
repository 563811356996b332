// "___DBUtils" with a test view and the scripted client: each mark word's view operation, the
// view actions, the tab switch up the window's containers, the condition markers, the session's
// defer flag and selection cache, and the refusals; on both personalities the application sync
// that moves the journal position and the reconnect.
#include "builtins_on_database.h"

#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_selection.h"
#include "functions/framework/framework_support.h"
#include "jobs/interval_task_db_datasync.h"
#include "jobs/interval_task_list.h"
#include "platform/os/process_clock.h"
#include "support/data_sync_tasks.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/scripted_client.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using frameworktest::LogMessages;

// A client view that writes each call it gets to a shared log as "<name> <call> [<number>]",
// answers its parent, children and active child as set, refuses the tab switch when told, and
// counts the references taken on it.
class TestView : public testsupport::ViewDouble {
public:
    // The log is held by reference and the parent as a plain pointer, so both have to outlive the
    // view. Views that share a log write their calls in one common order.
    TestView(std::string name, std::vector<std::string>& log, TestView* parent = nullptr)
        : m_name(std::move(name)), m_log(log), m_parent(parent) {}

    // Counts without deleting anything, since the views are members of the fixture. A count that
    // does not return to its start shows a reference leaked or released too often.
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override { return static_cast<ULONG>(--references); }
    // The parent is handed out with a reference added, as COM asks of an out parameter; whoever
    // climbs the containers has to release each one.
    HRESULT get_Parent(IViewBase** pVal) override {
        *pVal = m_parent;
        if (m_parent != nullptr)
            m_parent->AddRef();
        return S_OK;
    }
    HRESULT NotifyAction(LONG action, BSTR dbName, LONG RecID) override {
        return Log("NotifyAction " + std::to_string(action) + "," + CComBSTR(dbName).ToAnsi() +
                   "," + std::to_string(RecID));
    }
    HRESULT SelectNone() override { return Log("SelectNone"); }
    HRESULT Focus(LONG id) override { return Log("Focus " + std::to_string(id)); }
    HRESULT SelectAll() override { return Log("SelectAll"); }
    HRESULT SelectInvert() override { return Log("SelectInvert"); }
    HRESULT SelectSet(LONG id) override { return Log("SelectSet " + std::to_string(id)); }
    HRESULT SelectRemove(LONG id) override { return Log("SelectRemove " + std::to_string(id)); }
    HRESULT SelectToggle(LONG id) override { return Log("SelectToggle " + std::to_string(id)); }
    HRESULT DoRefresh() override { return Log("DoRefresh"); }
    HRESULT DoUpdate() override { return Log("DoUpdate"); }
    HRESULT get_ChildrenCount(LONG* pVal) override {
        *pVal = children;
        return S_OK;
    }
    HRESULT get_ActiveChild(LONG* pVal) override {
        *pVal = active;
        return S_OK;
    }
    // The call is logged before the answer is chosen, so a refused switch still appears in the
    // log.
    HRESULT put_ActiveChild(LONG newVal) override {
        Log("put_ActiveChild " + std::to_string(newVal));
        return switchRefused ? E_FAIL : S_OK;
    }

    LONG children = 0;
    // -1 stands for a container that knows no active tab.
    LONG active = -1;
    bool switchRefused = false;
    LONG references = 0;

private:
    HRESULT Log(const std::string& call) {
        m_log.push_back(m_name + " " + call);
        // The client's answers are failures: the function must not care.
        return E_FAIL;
    }

    std::string m_name;
    std::vector<std::string>& m_log;
    TestView* m_parent;
};

// A record with an id on the folder.
class IdRecord : public testsupport::RecordDouble {
public:
    IdRecord(IVantrelFolder& folder, LONG id) : RecordDouble(folder, "", ""), m_id(id) {}
    // Supplies the id that the mark words pass on to the view; a plain RecordDouble serves as the
    // record without one.
    HRESULT get_RecID(LONG* id) override {
        *id = m_id;
        return S_OK;
    }

private:
    LONG m_id;
};

// Holds a session with a scripted client and a chain of views: the list inside inner, inner in
// outer and outer in window. Calls to the views land in m_log and calls to the client in the
// client's own records, so a test can tell which of the two a command addressed. Take and Notified
// empty what they return, so each step starts from nothing.
class DBUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        std::remove("errlog.err");
        m_context.setCU(m_session.p);
        m_context.setIRecordBuffer(&m_record);
        m_context.setIView(&m_list);
        // The list sits in a container of one tab, in a container of three tabs (the second
        // active), in a window of two.
        m_outer.children = 3;
        m_outer.active = 1;
        m_window.children = 2;
        m_window.active = 0;
        m_inner.children = 1;
        m_inner.active = 0;
        // Drops what the client was sent while the session was being set up, so the first Notified
        // sees the test's own calls.
        m_client->ClearCalls();
    }
    // Resets the context while the views and the record it points at still exist.
    void TearDown() override { m_context.init(); }
    // A null context here means the fixture's own. A test that wants to pass a real null has to
    // call CallInternalFunction itself.
    int DBUtils(const char* argument, const char* text = nullptr, VTL_DB_WD* context = nullptr) {
        return m_session->CallInternalFunction(context ? context : &m_context, "___DBUtils",
                                               argument, text);
    }
    // What the views got, then forgotten.
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        // Swapping empties m_log but keeps the vector itself in place, which matters because the
        // views hold a reference to it.
        calls.swap(m_log);
        return calls;
    }
    // The client's NotifyAction calls as "action,name,record id" joined by ";", then forgotten.
    std::string Notified() {
        std::string text;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            text +=
                (text.empty() ? "" : ";") + call.args[0] + "," + call.args[1] + "," + call.args[2];
        // This forgets the client's calls of every method, so message boxes have to be counted
        // before Notified is called.
        m_client->ClearCalls();
        return text;
    }
    // Caches a selection of the folder under the key.
    void Cache(const std::string& key) {
        CComPtr<CVantrelSelection> selection;
        // Attach takes over the reference that Create returned; an assignment would add a second
        // one that nobody releases.
        selection.Attach(CVantrelSelection::Create());
        selection->SetFolder(&m_folder);
        selection->SetEntries({{1, "v1"}});
        ASSERT_TRUE(m_session->GetSelectionCache()->Insert(key, *selection));
    }
    bool Cached(const std::string& key) {
        CVantrelSelection* found = nullptr;
        if (!m_session->GetSelectionCache()->Lookup(key, &found, 0))
            return false;
        // A successful lookup hands out a reference, which has to be given back even though only
        // the presence matters here.
        found->Release();
        return true;
    }

    CComPtr<testsupport::ScriptedClient> m_client;
    // This initializer fills m_client, so m_client has to be declared before it; members are
    // initialized in the order of their declaration.
    CComPtr<CVANTRELUser> m_session = testsupport::WithClient(m_client);
    testsupport::FolderDouble m_folder{"DOCS", "QEL.DOC"};
    IdRecord m_record{m_folder, 7};
    // Declared ahead of the views, which store a reference to it, so it is also destroyed after
    // them.
    std::vector<std::string> m_log;
    TestView m_window{"window", m_log};
    TestView m_outer{"outer", m_log, &m_window};
    TestView m_inner{"inner", m_log, &m_outer};
    TestView m_list{"list", m_log, &m_inner};
    VTL_DB_WD m_context;
};

using Calls = std::vector<std::string>;

TEST_F(DBUtilsTest, MarkWordsRunTheirViewOperation) {
    struct Case {
        const char* argument;
        Calls calls;
    };
    // Words are separated by blanks or semicolons and their case does not matter. The 7 is the id
    // of m_record. Clearing the whole selection also puts the focus back on that record, so those
    // rows expect two calls in this order. "show" refreshes once even when repeated, and it still
    // works after an unknown word, as "mark onx show" proves.
    const Case kCases[] = {
        {"mark alloff", {"list SelectNone", "list Focus 7"}},
        {"mark allclear", {"list SelectNone", "list Focus 7"}},
        {"mark filtoff", {"list SelectNone", "list Focus 7"}},
        {"mark filtclear", {"list SelectNone", "list Focus 7"}},
        {"mark allon", {"list SelectAll"}},
        {"mark allset", {"list SelectAll"}},
        {"mark filton", {"list SelectAll"}},
        {"mark filtset", {"list SelectAll"}},
        {"mark alltoggle", {"list SelectInvert"}},
        {"mark filttoggle", {"list SelectInvert"}},
        {"mark on", {"list SelectSet 7"}},
        {"mark set", {"list SelectSet 7"}},
        {"mark off", {"list SelectRemove 7"}},
        {"mark clear", {"list SelectRemove 7"}},
        {"mark toggle", {"list SelectToggle 7"}},
        {"mark show", {"list DoRefresh"}},
        {"MARK ON SHOW", {"list SelectSet 7", "list DoRefresh"}},
        {"mark;on;show", {"list SelectSet 7", "list DoRefresh"}},
        {"mark show show", {"list DoRefresh"}},
        {"mark on shows", {"list SelectSet 7"}},
        // A word matches only at its full length.
        {"mark onx", {}},
        {"mark o", {}},
        {"mark alloffx", {}},
        {"mark", {}},
        {"mark onx show", {"list DoRefresh"}},
    };
    for (const Case& c : kCases) {
        // The result stays 0 for unknown words too, and although the views answer E_FAIL to the
        // calls.
        EXPECT_EQ(DBUtils(c.argument), 0) << c.argument;
        EXPECT_EQ(Take(), c.calls) << c.argument;
    }
    // The one reference left is the context's, taken when SetUp gave it the list.
    EXPECT_EQ(m_list.references, 1) << "the holder gave its reference back";
    EXPECT_EQ(m_context.refCount, 1);
    EXPECT_EQ(Notified(), "");
}

TEST_F(DBUtilsTest, ViewActionsAndWhatTheyNeed) {
    struct Case {
        const char* argument;
        Calls calls;
        const char* notified;
    };
    // "regenall" goes to the client with an empty name, whereas "invalidate" sends the same action
    // 10 to the view with the folder's name. Unlike the word after "mark", which may stand in
    // front of "show", an unknown word here leaves nothing to do.
    const Case kCases[] = {
        {"view refresh", {"list DoRefresh"}, ""},
        {"view regen", {"list DoUpdate"}, ""},
        {"view regenall", {}, "10,,0"},
        {"view invalidate", {"list NotifyAction 10,DOCS,0"}, ""},
        {"view Refresh", {"list DoRefresh"}, ""},
        {"view refreshx", {}, ""},
        {"view", {}, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DBUtils(c.argument), 0) << c.argument;
        EXPECT_EQ(Take(), c.calls) << c.argument;
        EXPECT_EQ(Notified(), c.notified) << c.argument;
    }

    // Without a record id the record's marks are left alone; without a view nothing happens,
    // and both answer 0.
    testsupport::RecordDouble noId(m_folder, "", "");
    m_context.setIRecordBuffer(&noId);
    // "mark alloff" belongs here as well: it needs the id for the focus, and without one it does
    // not even clear the selection.
    for (const char* argument : {"mark on", "mark alloff", "mark toggle"}) {
        EXPECT_EQ(DBUtils(argument), 0) << argument;
        EXPECT_EQ(Take(), Calls{}) << argument;
    }
    // Selecting everything and refreshing need no record, so they still run without an id.
    EXPECT_EQ(DBUtils("mark allon show"), 0);
    EXPECT_EQ(Take(), (Calls{"list SelectAll", "list DoRefresh"}));
    // "view regenall" is part of the list below although it talks to the client alone: it too does
    // nothing without a view.
    m_context.setIView(nullptr);
    for (const char* argument :
         {"mark allon show", "view refresh", "view regenall", "view invalidate", "tab next"}) {
        EXPECT_EQ(DBUtils(argument), 0) << argument;
        EXPECT_EQ(Take(), Calls{}) << argument;
        EXPECT_EQ(Notified(), "") << argument;
    }
    // The context lets go of the record that ends with this test before the test ends.
    m_context.setIRecordBuffer(&m_record);
}

TEST_F(DBUtilsTest, TabsSwitchOnTheFirstContainerWithTwoChildren) {
    struct Case {
        const char* argument;
        int result;
        Calls calls;
    };
    // The search starts at the list and climbs. inner has one tab and is passed over; outer has
    // three with tab 1 active, so next gives 2, prev 0, first 0 and last 2. window could switch as
    // well but is not reached.
    const Case kCases[] = {
        {"tab next", 0, {"outer put_ActiveChild 2"}},
        {"tab prev", 0, {"outer put_ActiveChild 0"}},
        {"tab first", 0, {"outer put_ActiveChild 0"}},
        {"tab last", 0, {"outer put_ActiveChild 2"}},
        {"tab nextx", 0, {}},
        {"tab", 0, {}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DBUtils(c.argument), c.result) << c.argument;
        EXPECT_EQ(Take(), c.calls) << c.argument;
    }

    // A client that refuses the switch.
    m_outer.switchRefused = true;
    // Each direction has a failure number of its own, so a script can tell which switch the client
    // refused.
    const std::pair<const char*, int> kRefused[] = {
        {"tab first", 50}, {"tab last", 51}, {"tab next", 52}, {"tab prev", 53}};
    for (const auto& [argument, result] : kRefused) {
        EXPECT_EQ(DBUtils(argument), result) << argument;
        // One call means that a refusal ends the search: window is not tried in place of outer.
        EXPECT_EQ(Take().size(), 1u) << argument;
    }

    // A container without a known active tab is passed over; without any, nothing happens.
    m_outer.active = -1;
    // outer still has three tabs but no active one, so the search goes on to window, where tab 0
    // is active and next gives 1.
    EXPECT_EQ(DBUtils("tab next"), 0);
    EXPECT_EQ(Take(), Calls{"window put_ActiveChild 1"});
    // With a single tab in window no container is left that could switch, and the result is still
    // 0.
    m_window.children = 1;
    EXPECT_EQ(DBUtils("tab next"), 0);
    EXPECT_EQ(Take(), Calls{});
    // m_list is left out because the context keeps a reference on it.
    for (TestView* view : {&m_window, &m_outer, &m_inner})
        EXPECT_EQ(view->references, 0) << "every parent given back";
}

TEST_F(DBUtilsTest, SyncAndTheDeferFlag) {
    struct Case {
        const char* argument;
        const char* notified;
        bool partsCached, docsCached;
    };
    // "11" and words beginning with "sele" drop cached selections, those of one folder if a name
    // follows and otherwise both; "sel" is too short to match. "3" and words beginning with "all"
    // drop them too and notify the client with action 10. "4" and "cur" report the one record,
    // DOCS 7, and leave the cache alone. Leading zeros do not matter: "0003" is 3. The long
    // numbers are chosen so that cutting them would hit an operand: 4294967299 is 2^32 + 3 and
    // 4294967307 is 2^32 + 11.
    const Case kCases[] = {
        {"sync 1", "", true, true},
        {"sync 2", "", true, true},
        {"sync", "", true, true},
        {"sync other", "", true, true},
        {"sync 11 Parts", "", false, true},
        {"sync sele Parts", "", false, true},
        {"sync selection", "", false, false},
        {"sync 11", "", false, false},
        {"sync sel", "", true, true},
        {"sync all", "10,,0", false, false},
        {"sync 3", "10,,0", false, false},
        {"SYNC ALLES", "10,,0", false, false},
        {"sync cur", "1,DOCS,7", true, true},
        {"sync 4", "1,DOCS,7", true, true},
        {"sync 0003", "10,,0", false, false},
        // Numbers beyond the int range name no operand, whatever their low bits hold.
        {"sync 4294967299", "", true, true},
        {"sync 4294967300", "", true, true},
        {"sync 4294967301", "", true, true},
        {"sync 4294967307", "", true, true},
        {"sync 18446744073709551619", "", true, true},
        {"sync 2147483651", "", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // Both selections are cached anew for each row, since an earlier row may have dropped
        // them.
        Cache("Parts a");
        Cache("DOCS b");
        EXPECT_EQ(DBUtils(c.argument), 0);
        EXPECT_EQ(Notified(), c.notified);
        EXPECT_EQ(Cached("Parts a"), c.partsCached);
        EXPECT_EQ(Cached("DOCS b"), c.docsCached);
    }

    // The flag is turned on first, so that "nosync" has something to change.
    m_session->SetDeferDBDataSync(true);
    EXPECT_EQ(DBUtils("nosync"), 0);
    EXPECT_FALSE(m_session->IsDeferringDBDataSync());
    EXPECT_EQ(DBUtils("onsync"), 0);
    EXPECT_TRUE(m_session->IsDeferringDBDataSync());
    // Further words after the command are ignored.
    EXPECT_EQ(DBUtils("nosync x y"), 0);
    EXPECT_FALSE(m_session->IsDeferringDBDataSync());
}

TEST_F(DBUtilsTest, ConditionMarkersOnlyAnswerForTheCommandsOnViewsAndCaches) {
    // Has the marker's text at an address of its own, so a function that compared pointers instead
    // of characters would fail the last row.
    const std::string copiedMarker = "check_cond3";
    struct Marker {
        const char* text;
        int answer;
    };
    // Conditions 1 and 2 are answered with 1 and condition 3 with 0, in each case without carrying
    // out the command on the view or the cache.
    const Marker kMarkers[] = {
        {pubfunc_keyword(kCallSourceCheckCond1), 1},
        {pubfunc_keyword(kCallSourceCheckCond2), 1},
        {pubfunc_keyword(kCallSourceCheckCond3), 0},
        {copiedMarker.c_str(), 0},
    };
    for (const Marker& marker : kMarkers) {
        SCOPED_TRACE(marker.text);
        Cache("DOCS b");
        for (const char* argument : {"sync all", "mark on show", "view regenall", "tab next"}) {
            EXPECT_EQ(DBUtils(argument, marker.text), marker.answer) << argument;
            EXPECT_EQ(Take(), Calls{}) << argument;
            EXPECT_EQ(Notified(), "") << argument;
        }
        EXPECT_TRUE(Cached("DOCS b"));
        m_session->SetDeferDBDataSync(true);
        // The flag commands differ: they run even when called with a marker, and they answer 1 for
        // condition 3 as well.
        EXPECT_EQ(DBUtils("nosync", marker.text), 1);
        EXPECT_FALSE(m_session->IsDeferringDBDataSync());
        EXPECT_EQ(DBUtils("onsync", marker.text), 1);
        EXPECT_TRUE(m_session->IsDeferringDBDataSync());
        // The reconnect is carried out: without a folder of the session it fails, and the user
        // is told.
        EXPECT_EQ(DBUtils("reconnect", marker.text), 1);
        EXPECT_EQ(m_client->CallsOf("MessageBox").size(), 1u);
        // Clears the message box so that the count is one again for the next marker.
        m_client->ClearCalls();
    }
    // Other texts are no markers.
    EXPECT_EQ(DBUtils("sync all", "check_cond3 "), 0);
    EXPECT_EQ(Notified(), "10,,0");

    // The framework asks for condition 3 with its marker: nothing is refreshed.
    Cache("DOCS b");
    // Condition 3 is answered with 0, which leaves the checked bit unset.
    EXPECT_EQ(m_session->CheckInternalFunctionCondition(&m_context, "___DBUtils", "sync all") &
                  CPublicFuncVTL::kStateChecked,
              0);
    EXPECT_EQ(Notified(), "");
    EXPECT_TRUE(Cached("DOCS b"));
}

TEST_F(DBUtilsTest, RefusalsAndWordsThatMatchOnlyInPart) {
    struct Case {
        const char* argument;
        int result;
        const char* line; // of code 3340
    };
    // The log line shows the argument as it was written, with $(VERB) unreplaced, although the
    // refusal is decided on the substituted "synch all". An argument that is blank, or blank once
    // substituted, is refused without a line.
    const Case kCases[] = {
        {"synchro", -1, "___DBUtils: unknown Argument: \"synchro\""},
        {"syn all", -1, "___DBUtils: unknown Argument: \"syn all\""},
        {"$(VERB) all", -1, "___DBUtils: unknown Argument: \"$(VERB) all\""},
        {"", -1, nullptr},
        {"  ", -1, nullptr},
        {"$(UNSET_VARIABLE)", -1, nullptr},
    };
    m_session->GetEnvironment().put("VERB=synch");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        std::remove("errlog.err");
        EXPECT_EQ(DBUtils(c.argument), c.result);
        EXPECT_EQ(LogMessages(3340),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    // The same argument now becomes "sync all", so the earlier refusal was due to the variable's
    // value and not to the $(...) form.
    m_session->GetEnvironment().put("VERB=sync");
    EXPECT_EQ(DBUtils("$(VERB) all"), 0) << "the argument is substituted";
    EXPECT_EQ(Notified(), "10,,0");

    // A plain character buffer in place of a context: the function has to notice from the content
    // that it is none and answer -1 before it uses it.
    char untagged[] = "no context";
    EXPECT_EQ(DBUtils("sync all", nullptr, reinterpret_cast<VTL_DB_WD*>(untagged)), -1);
    EXPECT_EQ(m_session->CallInternalFunction(nullptr, "___DBUtils", "sync all", nullptr), -1);
    EXPECT_EQ(Notified(), "");
}

// On the database: the application sync and the reconnect.
class DBUtilsOnDatabase : public builtinstest::BuiltinsOnDatabase {
protected:
    // A static function over a static counter, because the clock source is set as a plain function
    // pointer and cannot reach the fixture's members.
    static std::int64_t Now() { return s_now; }
    void SetUp() override {
        // The base comes first, since the context and the client used below are its work.
        BuiltinsOnDatabase::SetUp();
        // s_now is static and keeps its value from one test to the next, so each test sets its own
        // start.
        s_now = 1000;
        platform::os::SetProcessClockSource(&Now);
        m_context = Context(nullptr);
        m_client->ClearCalls();
    }
    void TearDown() override {
        // The context is given up first and the clock restored next, both before the base takes
        // down the session.
        m_context.reset();
        platform::os::SetProcessClockSource(nullptr);
        BuiltinsOnDatabase::TearDown();
    }
    int DBUtils(const char* argument) { return Call(m_context.get(), "___DBUtils", argument); }
    // Finds the connection entry behind the folder's handle, which the tests need to prepare the
    // system objects or to change the password.
    CConnectionBase* Entry() {
        return m_session->GetDatabaseAccessItem().GetConnectionById(
            Folder()->GetConnectionHandle());
    }
    // The message boxes shown: "text|title|type".
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const auto& call : m_client->CallsOf("MessageBox"))
            shown.push_back(call.args[0] + "|" + call.args[1] + "|" + call.args[2]);
        return shown;
    }

    static inline std::int64_t s_now = 0;
    std::unique_ptr<VTL_DB_WD> m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, DBUtilsOnDatabase, testing::Bool(),
                         builtinstest::PersonalityName);

TEST_P(DBUtilsOnDatabase, TheApplicationSyncSkipsWhatTheJournalHeldBefore) {
    CVANTRELUser& session = *m_session;
    {
        // Opens the connection, checks the system objects and fixes the journal position to start
        // from. The inner scope ends this handle before the cases begin.
        CVantrelConnection handle(&session, "QELDefaultConnection");
        ASSERT_TRUE(handle.Reconnect());
        Entry()->CheckSystemObjects(&session, handle.GetADOConnection());
        ASSERT_EQ(handle.DBDataSyncGetLastID(), S_OK);
    }
    struct Case {
        const char* argument;
        bool delivered; // the change journaled before the call reaches the folder
    };
    // "sync 2" is the control: it leaves the position alone, so the earlier change is delivered.
    // Both spellings of the application sync move the position past the change, and nothing
    // arrives.
    const Case kCases[] = {{"sync 2", true}, {"sync;app", false}, {"sync application", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // Removes the tasks of the previous case, which would otherwise add to the count below.
        session.GetIntervalTaskList().DeleteAllTasks();
        {
            CVantrelConnection other(&session, "QELDefaultConnection");
            // The change is written before the command and through a second handle, so it lies
            // just behind the position that an application sync moves to.
            ASSERT_EQ(other.WriteDMLLog(logintest::B("DEMO_DOCUMENT"), 3, logintest::B("QELKEY=1")),
                      S_OK);
        }
        EXPECT_EQ(DBUtils(c.argument), 0);
        // The folder counts as one with cached records, the journal task runs once.
        ASSERT_NE(testsupport::CacheRecord(*Folder(), CComVariant(1.0)), 0);
        session.GetIntervalTaskList().AddTask(std::make_unique<CIntervalTaskDbDatasync>(1000),
                                              false);
        // The task has an interval of 1000, so moving the clock by 1001 makes it due.
        s_now += 1001;
        session.DbDatasync();
        EXPECT_EQ(testsupport::DataSyncTasks(session).size(), c.delivered ? 1u : 0u);
        s_now += 1000;
    }
}

TEST_P(DBUtilsOnDatabase, ReconnectTellsTheUserAndClearsTheCachesOrAnswersMinusOne) {
    // The expected text is fetched while the connection is still open, so it does not depend on
    // the reconnect under test.
    const std::string reconnected = m_session->GetUtexText("GUI1451");
    CComPtr<CVantrelSelection> selection;
    selection.Attach(CVantrelSelection::Create());
    selection->SetFolder(Folder());
    selection->SetEntries({{1, "v1"}});
    ASSERT_TRUE(m_session->GetSelectionCache()->Insert("DEMO_DOCUMENT a", *selection));

    // Closing the connection gives the reconnect a real one to restore.
    m_session->GetDefaultConnection()->Close();
    EXPECT_EQ(DBUtils("reconnect"), 0);
    ASSERT_EQ(Shown().size(), 1u);
    // Compares up to and including the separator, so the whole message has to match while the
    // title and the type stay open.
    EXPECT_EQ(Shown()[0].rfind(reconnected + "|", 0), 0u) << Shown()[0];
    CVantrelSelection* found = nullptr;
    EXPECT_FALSE(m_session->GetSelectionCache()->Lookup("DEMO_DOCUMENT a", &found, 0));

    // A database that stays away: after the connect failure the user is told, and the script
    // hears of it.
    Entry()->SetDBPassword("no longer valid");
    m_client->ClearCalls();
    EXPECT_EQ(DBUtils("reconnect"), -1);
    // Two boxes come in this order: the connect failure first, then the message that the
    // connection could not be restored.
    ASSERT_EQ(Shown().size(), 2u);
    // The 48 is MB_ICONEXCLAMATION, a warning with just an OK button.
    EXPECT_EQ(Shown().back(),
              "GUI1457 Die Verbindung zur Datenquelle konnte nicht wiederhergestellt werden !|" +
                  m_session->GetProductInfo(0) + "|48");
}

} // namespace
