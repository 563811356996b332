// The session's event log on both personalities, on a database that the set-up tool made with its
// demo user and demo configuration (whose folder VTL_LOG users may only read): the login and the
// session's end write their rows, a failed login writes none, the filter follows the component
// "LogEvents", the rows take over the context record's key and type, and the failures of the log
// folder and its insert give their results.
#include "session/vantrel_user.h"

#include "base/kernel_rights.h"
#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "jobs/interval_task_list.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/data_sync_tasks.h"
#include "support/entity_type_rights.h"
#include "support/log_lines.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using logintest::B;

// LogErrors counts the lines with this code in errlog.err, so other errors that a session may
// report there do not disturb the expectations about the log.
constexpr int kLogErrorCode = 10000;

// One row of VTL_LOG; NULL columns as nullopt.
struct LogRow {
    // An empty optional never equals a string, so comparing a column with a text also proves that
    // it is not NULL, and a NULL column is kept apart from an empty text.
    std::optional<std::string> source, data, group, user, computer, type, date;
    std::optional<double> key;
};

std::optional<std::string> Text(_RecordsetPtr& rows, const char16_t* column) {
    CComVariant value = rows->GetFields()->GetItem(CComVariant(column))->GetValue();
    // The empty variant is caught before the conversion, which would turn it into an empty string
    // and hide the difference. A value that cannot become text counts as missing too.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY || FAILED(value.ChangeType(VT_BSTR)))
        return std::nullopt;
    return CComBSTR(value.bstrVal).ToAnsi();
}

// The parameter is the Oracle switch of the base fixture, so each test body runs once per
// personality and has to hold for both. Every run makes its own database, which is why the tests
// can expect exact row counts.
class EventLog : public logintest::LoginOnDatabase, public testing::WithParamInterface<bool> {
protected:
    EventLog() : LoginOnDatabase(GetParam()) {}
    // Takes the place of the base fixture's set-up, because the database needs the demo user and
    // the demo configuration. The key file is put into the environment here, before a test opens
    // its first session.
    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = (std::filesystem::current_path() / "db").string();
        setup.oracle = m_oracle;
        setup.demo_user = "demo";
        setup.demo_configuration = true;
        m_made = tools::CreateDatabase(setup);
        setenv("VANTREL_KEYFILE", m_made.key_file.c_str(), 1);
    }
    // A successful login writes a row of its own, so with logging on a test starts from one row,
    // not from none. A failed login is recorded as a failure, but the session is still returned.
    CComPtr<CVANTRELUser> LoggedIn() {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), 0);
        return session;
    }
    // Reads the table itself through Admin() and not through the session under test, so the demo
    // user's rights have no part in what a test sees. The order by key lets tests take the last
    // row as the newest one.
    std::vector<LogRow> Rows() {
        std::vector<LogRow> result;
        _RecordsetPtr rows = Admin()->Execute(
            B("SELECT LOG_SOURCE, LOG_DATA, LOG_USERGROUP, LOG_USERNAME, LOG_COMPUTERID, "
              "LOGETYPE, LOG_DATE, LOGQELKEY FROM VTL_LOG ORDER BY QELKEY"),
            nullptr, adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext()) {
            // The values must stand in the order of LogRow's members: source, data, group, user,
            // computer, type, date, key. The first seven have the same type, so a swapped pair
            // would still compile and put a column into the wrong member.
            LogRow row{Text(rows, u"LOG_SOURCE"),     Text(rows, u"LOG_DATA"),
                       Text(rows, u"LOG_USERGROUP"),  Text(rows, u"LOG_USERNAME"),
                       Text(rows, u"LOG_COMPUTERID"), Text(rows, u"LOGETYPE"),
                       Text(rows, u"LOG_DATE"),       std::nullopt};
            CComVariant key = rows->GetFields()->GetItem(CComVariant(u"LOGQELKEY"))->GetValue();
            // The key column is numeric, so it is brought to a double for comparison; a NULL key
            // leaves the member empty.
            if (key.vt != VT_NULL && SUCCEEDED(key.ChangeType(VT_R8)))
                row.key = key.dblVal;
            result.push_back(row);
        }
        return result;
    }
    int LogErrors() { return testsupport::LinesWithCode("errlog.err", kLogErrorCode); }
};

TEST_P(EventLog, TheLoginAndTheSessionsEndWriteOneRowEach) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    // Fetched while the session is alive, since it is released further down.
    const std::string computer = session->GetComputerID();
    std::vector<LogRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].source, "VTL_LOGIN");
    EXPECT_EQ(rows[0].data, "DEMO"); // the login name
    EXPECT_EQ(rows[0].user, "demo");
    EXPECT_EQ(rows[0].group, "DEMO");
    EXPECT_EQ(rows[0].computer, computer);
    EXPECT_TRUE(rows[0].date.has_value()); // the server's default
    EXPECT_FALSE(rows[0].key.has_value());
    EXPECT_FALSE(rows[0].type.has_value());

    // This pointer holds the test's only reference, so giving it up ends the session, and that end
    // writes the logout row.
    session.Release();
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].source, "VTL_LOGOUT");
    EXPECT_EQ(rows[1].data, "DEMO");
    EXPECT_EQ(rows[1].user, "demo");
    EXPECT_TRUE(rows[1].date.has_value());
    EXPECT_EQ(LogErrors(), 0);
}

TEST_P(EventLog, AFailedLoginWritesNothing) {
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    EXPECT_NE(Login(*session, "DEMO", "not the password"), 0);
    // Ending the session belongs to the check: without a successful login there must be no logout
    // row either.
    session.Release();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(LogErrors(), 0);
}

TEST_P(EventLog, AMissingLogTableSwitchesLoggingOffWithOneLine) {
    // The table goes before the login, so the log's folder cannot be opened at all. That turns
    // logging off for the whole session and later events give -1. A table dropped after the folder
    // was opened gives -3 instead and leaves logging on, as OneRowAtATimeAndTheDeferFlagComesBack
    // shows.
    Run("DROP TABLE VTL_LOG");
    CComPtr<CVANTRELUser> session = LoggedIn();
    EXPECT_EQ(LogErrors(), 1); // the login's row
    EXPECT_FALSE(session->GetLogEventFilter().IsLoggingOn());
    EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "x"), -1);
    EXPECT_EQ(session->LogWrite(nullptr, "VTL_F_OPEN", "x"), -1);
    EXPECT_FALSE(session->IsWritingLog());
    session.Release(); // no logout row is tried
    EXPECT_EQ(LogErrors(), 1);
}

TEST_P(EventLog, TheLogUserReadsTheRowsButCannotChangeThem) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    CVantrelFolder* folder = session->GetFolderByName("VTL_LOG");
    ASSERT_NE(folder, nullptr);
    CComPtr<IRecordBuffer> wanted;
    ASSERT_EQ(folder->CreateBuffer(&wanted), S_OK);
    {
        // Setting the key in the search buffer needs more than the demo user's rights. The block
        // ends the guard's life at once, so that everything after it is judged by the user's own
        // rights.
        const KernelRights guard(session->GetKernelRightsCounter());
        _RecordsetPtr keys = Admin()->Execute(B("SELECT QELKEY FROM VTL_LOG"), nullptr, adCmdText);
        ASSERT_FALSE(keys->GetEOF());
        ASSERT_EQ(wanted->SetValue(CComVariant(u"QELKEY"),
                                   keys->GetFields()->GetItem(CComVariant(0L))->GetValue()),
                  S_OK);
    }
    CComPtr<IRecordBuffer> row;
    LONG count = 0;
    // The buffer with the key serves as the search pattern; the record found comes back in a
    // buffer of its own, whose rights are then tested.
    ASSERT_EQ(folder->GetRecordByKey(wanted, &row, &count), S_OK);
    ASSERT_EQ(count, 1);
    LONG rights = 0;
    EXPECT_EQ(row->get_ElementRights(&rights), S_OK);
    EXPECT_EQ(rights, 1); // R only
    CComVariant source;
    EXPECT_EQ(row->GetValue(CComVariant(u"LOG_SOURCE"), &source), S_OK);
    ASSERT_EQ(source.vt, VT_BSTR);
    EXPECT_EQ(CComBSTR(source.bstrVal).ToAnsi(), "VTL_LOGIN");

    // His own field writes are refused, directly and through a script's record context.
    EXPECT_EQ(row->SetValue(CComVariant(u"LOG_DATA"), CComVariant(u"changed")), E_ACCESSDENIED);
    VTL_DB_WD script;
    script.setCU(session);
    script.setIRecordBuffer(row);
    // The script context tells the same refusal with -1 where the record gives E_ACCESSDENIED.
    EXPECT_EQ(script.setFieldValue("LOG_DATA", "changed"), -1);
    EXPECT_EQ(script.updateRecord(), -1);
    script.init();
    // A change that reached the record by the server's own hand is not written for him either.
    {
        const KernelRights guard(session->GetKernelRightsCounter());
        ASSERT_EQ(row->SetValue(CComVariant(u"LOG_DATA"), CComVariant(u"changed")), S_OK);
    }
    // The buffer now holds a changed value that SetValue accepted under the guard, so this shows
    // that Update checks the rights itself and does not rely on the earlier check of the field.
    EXPECT_EQ(row->Update(), E_ACCESSDENIED);
    EXPECT_EQ(row->Delete(), E_ACCESSDENIED);
    // Besides the unchanged text, the single row shows that the refused update and delete left no
    // log rows of their own.
    const std::vector<LogRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].data, "DEMO");
}

// The component "LogEvents" of the user's profile with these attributes (none: no component).
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Replaces the component instead of changing it, so that no attribute of an earlier case survives.
// No attributes at all (nullopt) and an empty list are different cases: the first leaves no
// component, the second an empty one. Only the configuration changes here; a filter sees it at its
// next Load.
void UseLogEvents(CVANTRELUser& session, const std::optional<Attributes>& attributes) {
    CComPtr<IConfigurationComponent> root = session.GetConfigComponent("Root");
    ASSERT_NE(root, nullptr);
    root->RemoveChild(B("LogEvents"));
    if (!attributes)
        return;
    CComPtr<IConfigurationComponent> events;
    ASSERT_EQ(root->CreateChild(B("LogEvents"), &events), S_OK);
    for (const auto& [name, value] : *attributes)
        ASSERT_EQ(events->SetAttribute(B(name), B(value), VARIANT_FALSE), S_OK) << name;
}

TEST_P(EventLog, TheFilterFollowsTheComponentLogEvents) {
    struct Case {
        const char* name;
        std::optional<Attributes> attributes;
        bool login, logout, fileOpen, newName; // the states after Load
    };
    // Default switches off for "false" or zero, in any letter case and after blanks; other values
    // such as "5" or "off" leave it on. An event's own value works the other way round: it is on
    // for "true" or a number other than zero, so "07" is on while "yes" and "off" are off. A blank
    // value is passed over, and the event follows Default. The last column is a name the
    // configuration does not mention, so it follows Default as well.
    const Case kCases[] = {
        {"no component", std::nullopt, true, true, true, true},
        {"empty component", Attributes{}, true, true, true, true},
        {"only logins", Attributes{{"Default", "false"}, {"VTL_LOGIN", "true"}}, true, false, false,
         false},
        {"default 0", Attributes{{"Default", "0"}}, false, false, false, false},
        {"default 5", Attributes{{"Default", "5"}}, true, true, true, true},
        {"default off, event off", Attributes{{"Default", "off"}, {"VTL_LOGOUT", "off"}}, true,
         false, true, true},
        {"blanks before FALSE", Attributes{{"Default", "  FALSE"}, {"VTL_F_OPEN", "07"}}, false,
         false, true, false},
        {"lower-case name", Attributes{{"vtl_login", "0"}, {"VTL_LOGOUT", "yes"}}, false, false,
         true, true},
        {"blank value skipped", Attributes{{"Default", "false"}, {"VTL_LOGIN", "  "}}, false, false,
         false, false},
        {"events by number", Attributes{{"VTL_LOGIN", "1"}, {"VTL_LOGOUT", "0"}}, true, false, true,
         true},
    };
    CComPtr<CVANTRELUser> session = LoggedIn();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        UseLogEvents(*session, c.attributes);
        // A new filter for each case, so that ids and states do not carry over. The added
        // SCRIPT_EVENT can therefore expect 2001, the first free id, every time.
        CLogEventFilter filter;
        filter.Load(*session);
        EXPECT_EQ(filter.IsEnabled(CLogEventFilter::kLogin), c.login);
        EXPECT_EQ(filter.IsEnabled(CLogEventFilter::kLogout), c.logout);
        EXPECT_EQ(filter.IsEnabled(CLogEventFilter::kFileOpen), c.fileOpen);
        // The search itself respects letter case. Even in the case that configures "vtl_login",
        // the name was stored as VTL_LOGIN, so the lower-case spelling finds nothing and gives 0.
        EXPECT_EQ(filter.FindEventId("vtl_login"), 0); // configured names are upper-cased
        EXPECT_EQ(filter.IsEnabled(filter.GetOrAddEventId("SCRIPT_EVENT")), c.newName);
        EXPECT_EQ(filter.FindEventId("SCRIPT_EVENT"), 2001);
    }

    // Configured new names get ids from 2001 on; LogWrite does not upper-case.
    UseLogEvents(*session, Attributes{{"Default", "false"},
                                      {"VTL_LOGIN", "true"},
                                      {"new_one", "1"},
                                      {"NEW_TWO", "TRUE"}});
    // The session's own filter has to be loaded this time, because WriteLog and LogWrite ask that
    // one and not a local copy.
    CLogEventFilter& filter = session->GetLogEventFilter();
    filter.Load(*session);
    EXPECT_GT(filter.FindEventId("NEW_ONE"), 2000);
    EXPECT_GT(filter.FindEventId("NEW_TWO"), 2000);
    EXPECT_TRUE(filter.IsEnabled(filter.FindEventId("NEW_ONE")));
    // The configured name is stored as NEW_ONE, so the lower-case name is not found and is added
    // as another event. It takes the state of Default, here false, and the result 1 means that it
    // was skipped.
    EXPECT_EQ(session->LogWrite(nullptr, "new_one", "x"), 1); // a new event, disabled
    EXPECT_EQ(session->LogWrite(nullptr, "NEW_ONE", "x"), 0);
    EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "x"), 1);
    // Of the three calls only the one for NEW_ONE wrote, which makes two rows together with the
    // login's.
    const std::vector<LogRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].source, "NEW_ONE");
}

TEST_P(EventLog, ConfigComponentsByName) {
    CComPtr<CVANTRELUser> fresh = Session(m_made.ini_file);
    EXPECT_EQ(fresh->GetConfigComponent("Root"), nullptr); // no configuration before the login
    CComPtr<CVANTRELUser> session = LoggedIn();
    // Names are matched with their letter case and as single names, so "root" and a path such as
    // "EntityTypes/x" find nothing, and null or empty names are answered with null.
    const std::pair<const char*, bool> kNames[] = {
        {"Root", true}, {"EntityTypes", true}, {"Folders", true},     {nullptr, false},
        {"", false},    {"root", false},       {"NoSuchPart", false}, {"EntityTypes/x", false}};
    for (const auto& [name, found] : kNames)
        EXPECT_EQ(session->GetConfigComponent(name) != nullptr, found) << (name ? name : "null");
    // Both odd characters have a low byte of zero. Cutting each character to one byte would end
    // the last name right after "Folders" and find the component by mistake, so a name that cannot
    // be converted must count as unknown.
    const std::pair<const char16_t*, bool> kWideNames[] = {{u"Folders", true},
                                                           {nullptr, false},
                                                           {u"", false},
                                                           {u"Fold\u0100ers", false},
                                                           {u"Folders\u4E00", false}};
    for (const auto& [name, found] : kWideNames)
        EXPECT_EQ(session->GetConfigComponentW(name) != nullptr, found);
}

TEST_P(EventLog, WriteLogResultsAndRows) {
    // Three shapes of context record: one with key and type, one with a key only, and one with a
    // type but no QELKEY column.
    Run("CREATE TABLE CTX_FULL (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "varchar(30), NAME varchar(20))");
    Run("CREATE TABLE CTX_KEY (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(20))");
    Run("CREATE TABLE CTX_NOKEY (ID int NOT NULL PRIMARY KEY, ENTITY_TYPE varchar(30))");
    CComPtr<CVANTRELUser> session = LoggedIn();
    // Fills a buffer without inserting it, so that preparing the contexts adds no rows to the log.
    // When the folder or its buffer cannot be had, an empty pointer is returned. The guard lasts
    // only as long as the call, so the events below are written without it.
    const auto record = [&](const char* table,
                            std::initializer_list<std::pair<const char16_t*, CComVariant>> values) {
        CComPtr<IRecordBuffer> buffer;
        CVantrelFolder* folder = session->GetFolderByName(table);
        EXPECT_NE(folder, nullptr) << table;
        if (folder == nullptr || FAILED(folder->CreateBuffer(&buffer)))
            return buffer;
        const KernelRights guard(session->GetKernelRightsCounter());
        for (const auto& [field, value] : values)
            EXPECT_EQ(buffer->SetValue(CComVariant(field), value), S_OK);
        return buffer;
    };
    VTL_DB_WD withoutRecord;
    withoutRecord.setCU(session);
    VTL_DB_WD full;
    full.setIRecordBuffer(record("CTX_FULL", {{u"QELKEY", CComVariant(4711.0)},
                                              {u"ENTITY_TYPE", CComVariant(u"DEMO.DRAWING")},
                                              {u"NAME", CComVariant(u"n")}}));
    VTL_DB_WD keyOnly;
    keyOnly.setIRecordBuffer(record("CTX_KEY", {{u"QELKEY", CComVariant(12.0)}}));
    VTL_DB_WD typeOnly;
    typeOnly.setIRecordBuffer(
        record("CTX_NOKEY", {{u"ID", CComVariant(LONG{1})}, {u"ENTITY_TYPE", CComVariant(u"T")}}));
    // Not a VTL_DB_WD at all, only characters that begin almost like the class name. The event
    // must still be written with its text, but without key and type.
    char untagged[] = "VTL_DB_WX and more";

    // Percent signs, both kinds of quotes, a line break and bytes above 127 must come back
    // unchanged, so the text may neither be used as a format nor end the literal in the statement.
    const std::string special = "100% %s%n 'quoted' \"double\" line\r\nbreak \xE4\xF6\xDF\x80";
    // With 2500 characters it is longer than what the log keeps; the row is still written, with
    // the first 2000 characters.
    const std::string longText(2500, 'L');
    struct Case {
        const char* name;
        // An untyped pointer, so that the table can hold the plain characters beside real
        // contexts; the call casts it back.
        void* context;
        int id;            // 0 with a name: LogWrite
        const char* event; // the name for LogWrite
        const char* text;
        int result;
        // A case that leaves these out expects NULL in the column.
        std::optional<std::string> source{}, data{}, type{};
        std::optional<double> key{};
    };
    // The result 0 means a written row and 1 an event that was passed over. Ids that belong to no
    // event give 1 for 99, 0 and -4 alike. A missing or blank text is stored as NULL. A record
    // without QELKEY gives no type either, although it has one. The new name is written because
    // nothing switches new events off here, and it keeps its small letters.
    const Case kCases[] = {
        {"no context, no text", nullptr, 3, nullptr, nullptr, 0, "VTL_F_OPEN"},
        {"blank text", nullptr, 5, nullptr, "  ", 0, "VTL_F_SAVEAS"},
        {"unknown id", nullptr, 99, nullptr, "x", 1},
        {"id 0", nullptr, 0, nullptr, "x", 1},
        {"negative id", nullptr, -4, nullptr, "x", 1},
        {"untagged context", untagged, 6, nullptr, "t", 0, "VTL_F_DELETE", "t"},
        {"context without record", &withoutRecord, 10, nullptr, "t", 0, "VTL_EXPORT", "t"},
        {"record with key and type", &full, 7, nullptr, "INSERT", 0, "VTL_DB_INSERT", "INSERT",
         "DEMO.DRAWING", 4711.0},
        {"record with key only", &keyOnly, 8, nullptr, "UPDATE", 0, "VTL_DB_UPDATE", "UPDATE",
         std::nullopt, 12.0},
        {"record without key", &typeOnly, 9, nullptr, "DELETE", 0, "VTL_DB_DELETE", "DELETE"},
        {"special characters", nullptr, 12, nullptr, special.c_str(), 0, "VTL_EXPORT_FILE",
         special},
        {"long text", nullptr, 13, nullptr, longText.c_str(), 0, "VTL_IMPORT_FILE",
         longText.substr(0, 2000)},
        {"new name", nullptr, 0, "vtl_login", "n", 0, "vtl_login", "n"},
        {"known name", nullptr, 0, "VTL_CHANGESTATUS", nullptr, 0, "VTL_CHANGESTATUS"},
    };
    // Starts from the rows already there and moves on with each case, so a case has to add exactly
    // one row when its result is 0 and none otherwise.
    size_t count = Rows().size();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int result =
            c.event != nullptr
                ? session->LogWrite(static_cast<VTL_DB_WD*>(c.context), c.event, c.text)
                : session->WriteLog(static_cast<VTL_DB_WD*>(c.context), c.id, c.text);
        EXPECT_EQ(result, c.result);
        const std::vector<LogRow> rows = Rows();
        // Fatal, because rows.back() below is the event's row only when the count is right.
        ASSERT_EQ(rows.size(), count + (c.result == 0 ? 1 : 0));
        count = rows.size();
        if (c.result != 0)
            continue;
        const LogRow& row = rows.back();
        EXPECT_EQ(row.source, c.source);
        EXPECT_EQ(row.data, c.data);
        EXPECT_EQ(row.type, c.type);
        EXPECT_EQ(row.key, c.key);
        EXPECT_EQ(row.user, "demo");
        EXPECT_EQ(row.group, "DEMO");
        EXPECT_EQ(row.computer, session->GetComputerID());
    }
    // Letter case made this an event apart from VTL_LOGIN, and it took the first free id; the
    // unknown numbers tried before it used up none.
    EXPECT_EQ(session->GetLogEventFilter().FindEventId("vtl_login"), 2001);
    EXPECT_EQ(LogErrors(), 0);
}

TEST_P(EventLog, OneRowAtATimeAndTheDeferFlagComesBack) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    CLogEventFilter& filter = session->GetLogEventFilter();
    // Takes the place of a running insert. Until LeaveWrite gives it back, WriteLog answers 1 and
    // writes nothing, which keeps writing a log row from causing another one.
    ASSERT_TRUE(filter.TryEnterWrite()); // as while a row is being inserted
    EXPECT_TRUE(session->IsWritingLog());
    EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "nested"), 1);
    EXPECT_TRUE(session->IsWritingLog()); // the nested call left the depth alone
    filter.LeaveWrite();
    EXPECT_FALSE(session->IsWritingLog());
    EXPECT_EQ(Rows().size(), 1u);

    EXPECT_TRUE(session->IsDeferringDBDataSync());
    // Both values are tried, so that a write which simply sets the flag to a fixed value would be
    // noticed. The last round leaves it true, and the check after the throwing record builds on
    // that.
    for (const bool deferring : {false, true}) {
        session->SetDeferDBDataSync(deferring);
        EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "x"), 0);
        EXPECT_EQ(session->IsDeferringDBDataSync(), deferring);
    }
    // A context record that throws while its key is read: the row is not written.
    struct ThrowingRecord : testsupport::RecordDouble {
        HRESULT GetValue(VARIANT, VARIANT*) override { throw 1L; }
    } throwing;
    VTL_DB_WD context;
    context.setCU(session);
    context.setIRecordBuffer(&throwing);
    // The exception must not leave WriteLog. It becomes -3, and the writing mark and the defer
    // flag are put back on this way out too; otherwise all later events would be skipped as
    // nested.
    EXPECT_EQ(session->WriteLog(&context, CLogEventFilter::kDbInsert, "x"), -3);
    EXPECT_FALSE(session->IsWritingLog());
    EXPECT_TRUE(session->IsDeferringDBDataSync());
    context.init();
    // The login's row and the two from the loop; the nested event and the throwing record added
    // none.
    EXPECT_EQ(Rows().size(), 3u);

    Run("DROP TABLE VTL_LOG");
    // Set again so that the check after the failed insert has a known value to find.
    session->SetDeferDBDataSync(true);
    // The folder is open already: the insert fails and the next event tries again.
    EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "x"), -3);
    EXPECT_TRUE(session->IsDeferringDBDataSync());
    EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "x"), -3);
    EXPECT_FALSE(session->IsWritingLog());
    // A failed insert does not switch logging off, unlike a folder that cannot be opened.
    EXPECT_TRUE(filter.IsLoggingOn());
}

TEST_P(EventLog, TablesOfOtherShapes) {
    struct Case {
        const char* name;
        const char* table;
        int result; // of each event
    };
    // The first table also lacks LOG_DATE, and columns that are not there are simply left out of
    // the row. In the second one the database refuses every insert, since nothing fills MUST, and
    // each event gives -3 again.
    const Case kCases[] = {
        {"without LOGETYPE",
         "CREATE TABLE VTL_LOG (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, LOG_DATA "
         "varchar(2000), LOG_USERGROUP varchar(64), LOG_USERNAME varchar(64), LOGQELKEY "
         "numeric(18,5), LOG_COMPUTERID varchar(128), LOG_SOURCE varchar(64))",
         0},
        {"a column that must be filled",
         "CREATE TABLE VTL_LOG (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, LOG_DATA "
         "varchar(2000), LOG_SOURCE varchar(64), MUST varchar(10) NOT NULL)",
         -3},
    };
    // The order of the cases matters: the error log is not emptied between them, so the case that
    // expects no lines has to come before the one that expects three.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Run("DROP TABLE VTL_LOG");
        Run(c.table);
        CComPtr<CVANTRELUser> session = LoggedIn();
        EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "a"), c.result);
        EXPECT_EQ(session->WriteLog(nullptr, CLogEventFilter::kFileOpen, "b"), c.result);
        // Rows() would name columns that these tables do not have, so only the source is read.
        _RecordsetPtr rows =
            Admin()->Execute(B("SELECT LOG_SOURCE FROM VTL_LOG"), nullptr, adCmdText);
        int count = 0;
        for (; !rows->GetEOF(); rows->MoveNext())
            ++count;
        EXPECT_EQ(count, c.result == 0 ? 3 : 0); // the login's row and the two events
        // Each row the table refuses is told in the error log.
        EXPECT_EQ(LogErrors(), c.result == 0 ? 0 : 3);
    }
}

TEST_P(EventLog, RecordWritesLogTheirStatementsWithoutPasswords) {
    Run("CREATE TABLE ACCOUNTS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE "
        "varchar(30), USERID varchar(20), PASSWORD varchar(80))");
    CComPtr<CVANTRELUser> session = LoggedIn();
    CVantrelFolder* folder = session->GetFolderByName("ACCOUNTS");
    ASSERT_NE(folder, nullptr);
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(folder->CreateBuffer(&record), S_OK);
    // Held to the end of the test, so that the demo user's rights on this new table do not decide
    // the outcome.
    const KernelRights guard(session->GetKernelRightsCounter());
    for (const auto& [field, value] :
         {std::pair{u"ENTITY_TYPE", u"DEMO.DRAWING"}, std::pair{u"USERID", u"ann"},
          std::pair{u"PASSWORD", u"s3cret"}})
        ASSERT_EQ(record->SetValue(CComVariant(field), CComVariant(value)), S_OK);
    ASSERT_EQ(record->Insert(), S_OK);
    CComVariant key;
    // The test never sets QELKEY; the insert gave the record its key, which is read back to
    // compare it with the log row.
    ASSERT_EQ(record->GetValue(CComVariant(u"QELKEY"), &key), S_OK);
    ASSERT_EQ(key.ChangeType(VT_R8), S_OK);
    ASSERT_EQ(record->SetValue(CComVariant(u"PASSWORD"), CComVariant(u"n3w")), S_OK);
    ASSERT_EQ(record->Update(), S_OK);

    const std::vector<LogRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u); // the login, the insert and the update; none for the log rows
    EXPECT_EQ(rows[1].source, "VTL_DB_INSERT");
    EXPECT_EQ(rows[1].key, key.dblVal);
    EXPECT_EQ(rows[1].type, "DEMO.DRAWING");
    EXPECT_EQ(rows[2].source, "VTL_DB_UPDATE");
    // Both statements have to name the table and show the mask, and neither password may appear in
    // either row, so the update must not give away the old value.
    for (size_t i : {1u, 2u}) {
        const std::string data = rows[i].data.value_or("");
        EXPECT_NE(data.find("ACCOUNTS"), std::string::npos) << data;
        EXPECT_NE(data.find("***"), std::string::npos) << data;
        EXPECT_EQ(data.find("s3cret"), std::string::npos) << data;
        EXPECT_EQ(data.find("n3w"), std::string::npos) << data;
    }
    // The mask belongs to the log's text alone: the table itself must hold the new password.
    _RecordsetPtr stored = Admin()->Execute(B("SELECT PASSWORD FROM ACCOUNTS"), nullptr, adCmdText);
    ASSERT_FALSE(stored->GetEOF());
    EXPECT_EQ(Text(stored, u"PASSWORD"), "n3w");
}

// Whether one of the session's waiting data-sync tasks is for the folder VTL_LOG.
bool LogFolderTaskWaits(CVANTRELUser& session) {
    for (const std::string& task : testsupport::DataSyncTasks(session))
        if (task.find(" VTL_LOG ") != std::string::npos)
            return true;
    return false;
}

TEST_P(EventLog, ADemoRecordsWritesAreLoggedAndTheLogRowsQueueNoDataChange) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    // The default connection knows the change journal, so that writes queue data-sync tasks.
    CVantrelConnection handle(session.p, "QELDefaultConnection");
    ASSERT_TRUE(handle.Reconnect());
    CConnectionBase* entry = session->GetDatabaseAccessItem().GetConnectionById(0);
    entry->CheckSystemObjects(session.p, handle.GetADOConnection());
    // Without this flag no write would queue a task, and the checks that no task waits for VTL_LOG
    // would pass without proving anything.
    ASSERT_EQ(entry->GetDMLObjectsFlag(), 1);
    // Clears what the login and the preparation may have queued, so that a task found later comes
    // from the writes below.
    session->GetIntervalTaskList().DeleteAllTasks();
    const std::string computer = session->GetComputerID();
    // The demo user writes documents of a type of his own; the log's type stays read-only.
    ASSERT_TRUE(testsupport::UseEntityTypeRights(
        *session, {{"DEMO.NOTE", {}, {{"DEMO", "+R+W+C+D"}}}}, "demo", "DEMO"));

    CVantrelFolder* folder = session->GetFolderByName("DEMO_DOCUMENT");
    ASSERT_NE(folder, nullptr);
    CComPtr<IRecordBuffer> record;
    // No guard is taken for this record: the insert and the update have to succeed with the rights
    // just given to the demo user's group.
    ASSERT_EQ(folder->CreateBuffer(&record), S_OK);
    ASSERT_EQ(record->SetValue(CComVariant(u"ENTITY_TYPE"), CComVariant(u"DEMO.NOTE")), S_OK);
    ASSERT_EQ(record->SetValue(CComVariant(u"TITLE"), CComVariant(u"Pump manual")), S_OK);
    ASSERT_EQ(record->Insert(), S_OK);
    CComVariant key;
    ASSERT_EQ(record->GetValue(CComVariant(u"QELKEY"), &key), S_OK);
    ASSERT_EQ(key.ChangeType(VT_R8), S_OK);
    std::vector<LogRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u); // the login's and the insert's
    EXPECT_EQ(rows[1].source, "VTL_DB_INSERT");
    const std::string inserted = rows[1].data.value_or("");
    EXPECT_EQ(inserted.rfind("INSERT INTO DEMO_DOCUMENT", 0), 0u) << inserted;
    EXPECT_NE(inserted.find("'Pump manual'"), std::string::npos) << inserted;
    EXPECT_EQ(rows[1].key, key.dblVal);
    EXPECT_EQ(rows[1].type, "DEMO.NOTE");
    EXPECT_EQ(rows[1].user, "demo");
    EXPECT_EQ(rows[1].group, "DEMO");
    EXPECT_EQ(rows[1].computer, computer);
    EXPECT_TRUE(rows[1].date.has_value());
    // The insert has just written a log row through the same session; that row must not be queued
    // as a data change.
    EXPECT_FALSE(LogFolderTaskWaits(*session));

    ASSERT_EQ(record->SetValue(CComVariant(u"TITLE"), CComVariant(u"Valve manual")), S_OK);
    ASSERT_EQ(record->Update(), S_OK);
    rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].source, "VTL_DB_UPDATE");
    const std::string updated = rows[2].data.value_or("");
    EXPECT_EQ(updated.rfind("UPDATE DEMO_DOCUMENT", 0), 0u) << updated;
    EXPECT_NE(updated.find("'Valve manual'"), std::string::npos) << updated;
    EXPECT_FALSE(rows[2].key.has_value()); // the update passes no record
    EXPECT_FALSE(rows[2].type.has_value());
    EXPECT_EQ(rows[2].user, "demo");
    EXPECT_EQ(rows[2].computer, computer);
    EXPECT_FALSE(LogFolderTaskWaits(*session));

    // A row the session writes into the log's table by itself is a data change like any other.
    CComPtr<IRecordBuffer> own;
    ASSERT_EQ(session->GetFolderByName("VTL_LOG")->CreateBuffer(&own), S_OK);
    // The demo user may only read the log's type, so a write of the session's own needs the guard.
    const KernelRights guard(session->GetKernelRightsCounter());
    ASSERT_EQ(own->SetValue(CComVariant(u"LOG_SOURCE"), CComVariant(u"OWN")), S_OK);
    ASSERT_EQ(own->Insert(), S_OK);
    // Also shows that the search can find such a task, which gives the two negative checks above
    // their weight.
    EXPECT_TRUE(LogFolderTaskWaits(*session));
    // Three rows were there before. This insert adds its own row, and because it is a record write
    // like the others, it is logged with one more.
    EXPECT_EQ(Rows().size(), 5u); // the row and the insert's log row
}

INSTANTIATE_TEST_SUITE_P(Personalities, EventLog, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Follows the constructor's flag, where true means Oracle. The text
                             // becomes part of the test's name, so it may hold only letters,
                             // digits and underscores.
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
