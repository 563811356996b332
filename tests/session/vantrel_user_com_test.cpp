/*
 * Drives a session through the COM interface its clients use and checks three things for a call:
 * the HRESULT, what is left in the out parameter, and the line written to errlog.err. Most tests
 * get their session from LoggedIn(), which logs the demo user in on the fixture's database; SQL
 * that changes that database runs before the login. Case tables hold lambdas that capture the
 * session's interface by reference, so they must run while the session is alive. Inputs and
 * messages sit side by side in the tables, so a changed message text has to be changed here as
 * well.
 */
#include "session/vantrel_user.h"

#include "dataobjects/vantrel_folder.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/vantrel_application_interface.h"
#include "login_on_database.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "support/record_double.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using logintest::B;
using testsupport::LinesWithCode;

// The literal does not fit a signed 32-bit HRESULT, hence the cast. Its top bit is set, so
// FAILED() is true for it.
constexpr HRESULT kComponentNotFound = static_cast<HRESULT>(0x80040201);

// Turns a returned BSTR into a narrow string that compares directly with the literals in the case
// tables. The caller keeps ownership of the BSTR.
std::string Text(BSTR text) {
    return platform::com::BstrToAnsi(text);
}

// Whether errlog.err holds the text.
bool Logged(const std::string& text) {
    // The log may not exist until something is written, so a missing file counts as not holding
    // the text and is not opened. The whole file is searched, so a line from an earlier step of
    // the same test counts too.
    return std::filesystem::exists("errlog.err") &&
           testsupport::ReadFile("errlog.err").find(text) != std::string::npos;
}

// The application object of a client, as the session holds it.
class ApplicationDouble : public platform::com::ComObject<ApplicationDouble, IVantrelApplication> {
public:
    // The raw object goes straight into a CComPtr, which takes a reference on construction and
    // gives it back at the end.
    static CComPtr<ApplicationDouble> Create() {
        return CComPtr<ApplicationDouble>(new ApplicationDouble);
    }
};

// The demo user's session through its client interface.
class VantrelUserComTest : public logintest::LoginOnDatabase {
protected:
    // Uses EXPECT because ASSERT needs a function that returns void. After a failed login the
    // session is still returned and the calling test runs on.
    CComPtr<CVANTRELUser> LoggedIn() {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, "demo", m_made.demo_password), S_OK);
        return session;
    }
};

// The login check has to come before the argument checks. GetFolder, for instance, gets both an
// empty name and a null out pointer here, yet answers E_ACCESSDENIED and neither E_INVALIDARG nor
// E_POINTER.
TEST_F(VantrelUserComTest, BeforeTheLoginTheLoginRequiredMethodsRefuseWithoutALogLine) {
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    IVantrelUser& user = *session;
    struct Case {
        const char* method;
        std::function<HRESULT()> call;
    };
    const Case kCases[] = {
        {"GetFolder", [&] { return user.GetFolder(B(""), nullptr); }},
        {"GetConfiguration", [&] { return user.GetConfiguration(CONFIGTYPE_None, nullptr); }},
        {"Substitute", [&] { return user.Substitute(B("x"), nullptr); }},
        {"Trace", [&] { return user.Trace(1, B("name"), B("message")); }},
        {"SetEnv", [&] { return user.SetEnv(B("A"), B("1")); }},
        {"GetEnv", [&] { return user.GetEnv(B("A"), nullptr); }},
        {"ActiveGroup", [&] { return user.get_ActiveGroup(nullptr); }},
        {"AllGroups", [&] { return user.get_AllGroups(nullptr); }},
        {"AdditionalGroups", [&] { return user.get_AdditionalGroups(nullptr); }},
        {"IsAdmin", [&] { return user.IsAdmin(nullptr); }},
        {"UserInteractionCallback", [&] { return user.put_UserInteractionCallback(nullptr); }},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.call(), E_ACCESSDENIED) << c.method;
    // The last row tried to replace the client with null. Had the refusal come after the
    // assignment, the session would now hold null and not the fixture's client.
    EXPECT_EQ(session->GetUserInteraction(), m_client.p) << "the refused call changed nothing";
    EXPECT_FALSE(std::filesystem::exists("errlog.err"));
}

// Valid types lead to a component whose name is checked, while values outside the accepted set are
// refused and logged. The set has gaps: 10 and 12 are accepted but 11 is not, so a plain range
// check would let 11 through.
TEST_F(VantrelUserComTest, GetConfigurationByType) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    const char* kInvalid =
        "Interface IVantrelUser, Function GetConfiguration called with invalid CONFIGTYPE Argument";
    struct Case {
        // A plain LONG, so that values such as -1 and 13 can be listed; the cast to CONFIGTYPE
        // happens at the call.
        LONG type;
        HRESULT want;
        const char* name; // the component's name, or the logged message
    };
    const Case kCases[] = {
        {0, E_INVALIDARG, kInvalid},  {11, E_INVALIDARG, kInvalid},
        {-1, E_INVALIDARG, kInvalid}, {13, E_INVALIDARG, kInvalid},
        {1, S_OK, "QEL:vuv"},         {2, S_OK, "GUIViews"},
        {3, S_OK, "Folders"},         {10, S_OK, "ApplicationTypesStructure"},
        {12, S_OK, "Status"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        CComPtr<IConfigurationComponent> component;
        ASSERT_EQ(session->GetConfiguration(static_cast<CONFIGTYPE>(c.type), &component), c.want);
        // For a refused type the name column holds the log message, so the row ends here before it
        // could be compared with a component's name.
        if (c.want != S_OK) {
            EXPECT_EQ(component, nullptr);
            EXPECT_TRUE(Logged(c.name));
            continue;
        }
        ASSERT_NE(component, nullptr);
        CComBSTR name;
        ASSERT_EQ(component->get_Name(&name), S_OK);
        EXPECT_EQ(Text(name), c.name);
    }
    // The type is valid here, so the refusal can only come from the null out pointer. It has its
    // own code and message, apart from those for a bad type.
    EXPECT_EQ(session->GetConfiguration(CONFIGTYPE_Root, nullptr), E_POINTER);
    EXPECT_TRUE(Logged("Interface IVantrelUser, Function GetConfiguration called with invalid "
                       "(null) output Pointer"));
}

// A valid type whose row is absent gets a different code from an invalid type: 12 passes the
// argument check and fails only in the lookup.
TEST_F(VantrelUserComTest, AMissingConfigurationComponentIsNotFound) {
    // Deleted before the login, so the session cannot have picked the row up earlier.
    Run("DELETE FROM CONFIGURATION2 WHERE NAME = 'Status'");
    CComPtr<CVANTRELUser> session = LoggedIn();
    // A non-null marker shows that the method itself writes null on failure. It must be a raw
    // pointer, since a CComPtr would call Release on the address 1 if it were left in place.
    IConfigurationComponent* component = reinterpret_cast<IConfigurationComponent*>(1);
    EXPECT_EQ(session->GetConfiguration(CONFIGTYPE_Status, &component), kComponentNotFound);
    EXPECT_EQ(component, nullptr);
    EXPECT_TRUE(Logged("Interface IVantrelUser, Function GetConfiguration(type=12): "
                       "ConfigurationComponent not found"));
}

// Covers the methods that return text, then the flags, the access value and the trace. SetEnv has
// to run before the table, because one row reads back the variable it stores.
TEST_F(VantrelUserComTest, VariablesTextsAndNames) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    IVantrelUser& user = *session;
    // This name is refused, whereas the ordinary variable set next is accepted.
    EXPECT_EQ(user.SetEnv(B("VANTREL_PROCESS_ID"), B("1")), E_FAIL);
    EXPECT_EQ(user.SetEnv(B("DEMO_COLOUR"), B("blue green")), S_OK);
    struct Case {
        const char* what;
        std::function<HRESULT(BSTR*)> call;
        HRESULT want;
        // Null means that the out string is not compared, as for the refused blank id.
        const char* text;
    };
    // DEMO_COLOUR is found as demo_colour, so variable names ignore case. An id without a text
    // comes back as it was given, even "%s%n%d", which must not be used as a format string. In "id
    // $USERID." the name ends at the full stop, which stays in the result: "id demo.".
    const Case kCases[] = {
        {"GetEnv of an unset variable", [&](BSTR* out) { return user.GetEnv(B("NOT_SET"), out); },
         S_OK, ""},
        {"GetEnv of a blank name", [&](BSTR* out) { return user.GetEnv(B("  "), out); }, S_OK, ""},
        {"GetEnv of a null name", [&](BSTR* out) { return user.GetEnv(nullptr, out); }, S_OK, ""},
        {"GetEnv after SetEnv", [&](BSTR* out) { return user.GetEnv(B("demo_colour"), out); }, S_OK,
         "blue green"},
        {"GetText of an id without text",
         [&](BSTR* out) { return user.GetText(B("NOSUCH4711"), out); }, S_OK, "NOSUCH4711"},
        {"GetText of an id with percent signs",
         [&](BSTR* out) { return user.GetText(B("%s%n%d"), out); }, S_OK, "%s%n%d"},
        {"GetText of a blank id", [&](BSTR* out) { return user.GetText(B(" "), out); },
         E_INVALIDARG, nullptr},
        {"Name", [&](BSTR* out) { return user.get_Name(out); }, S_OK, "demo"},
        {"UserID", [&](BSTR* out) { return user.get_UserID(out); }, S_OK, "demo"},
        {"ActiveGroup", [&](BSTR* out) { return user.get_ActiveGroup(out); }, S_OK, "DEMO"},
        {"AllGroups", [&](BSTR* out) { return user.get_AllGroups(out); }, S_OK, "DEMO"},
        {"AdditionalGroups", [&](BSTR* out) { return user.get_AdditionalGroups(out); }, S_OK,
         "DEMO"},
        {"Substitute", [&](BSTR* out) { return user.Substitute(B("id $USERID."), out); }, S_OK,
         "id demo."},
        {"Substitute of nothing", [&](BSTR* out) { return user.Substitute(nullptr, out); }, S_OK,
         ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CComBSTR out;
        ASSERT_EQ(c.call(&out), c.want);
        if (c.text != nullptr) {
            EXPECT_EQ(Text(out), c.text);
        }
        // A null out pointer is refused and nothing else happens.
        if (c.want == S_OK) {
            // Only rows with otherwise good arguments are repeated, so the null pointer is the
            // sole reason for the refusal.
            EXPECT_EQ(c.call(nullptr), E_POINTER);
        }
    }
    // These lines were written by the loop above: the first by the blank id, the others by the
    // repeated calls with a null out pointer. The check therefore has to follow the loop.
    for (const char* message :
         {"Interface IVantrelUser, Function GetText called with empty id",
          "Interface IVantrelUser, Function GetEnv called with invalid (null) output BSTR",
          "Interface IVantrelUser, Function GetText called with invalid (null) output BSTR",
          "Interface IVantrelUser, Function Substitute called with invalid (null) output BSTR"})
        EXPECT_TRUE(Logged(message)) << message;

    // Each out variable from here on starts with a value other than the expected one, so a method
    // that returned S_OK without writing its result would be noticed. The access value starts at 5
    // and must become 0.
    VARIANT_BOOL admin = VARIANT_TRUE;
    EXPECT_EQ(user.IsAdmin(&admin), S_OK);
    EXPECT_EQ(admin, VARIANT_FALSE);
    EXPECT_EQ(user.IsAdmin(nullptr), E_POINTER);
    LONG access = 5;
    EXPECT_EQ(user.CheckAccess(B("W"), &access), S_OK);
    EXPECT_EQ(access, 0);
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(user.isConnected(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    EXPECT_EQ(user.CheckAccess(B("W"), nullptr), E_POINTER);
    EXPECT_EQ(user.isConnected(nullptr), E_POINTER);
    // The first argument becomes the code of the log line, and the name and message are joined
    // with a space: "Demo" and "trace line" give "Demo trace line".
    EXPECT_EQ(user.Trace(4242, B("Demo"), B("trace line")), S_OK);
    EXPECT_EQ(LinesWithCode("errlog.err", 4242), 1);
    EXPECT_TRUE(Logged("Demo trace line"));
}

// Success is checked before the failures, so that the log can first be shown to hold no line with
// code 1.
TEST_F(VantrelUserComTest, GetFolderNeedsANameAndAFolderThatCanBeMade) {
    // A folder can be made for DOCS because this table exists; NO_SUCH_TABLE below has none and
    // fails.
    Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    CComPtr<CVANTRELUser> session = LoggedIn();
    // This database has no user administration's folder, which the login asked for in vain.
    EXPECT_EQ(LinesWithCode("errlog.err", 1), 2);
    // Clears the two lines of the login, so that the count of 0 further down covers just the
    // folder and record calls.
    std::remove("errlog.err");
    IVantrelUser& user = *session;
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(user.GetFolder(B("docs"), &folder), S_OK);
    // The name was given as "docs" and is looked up here as "DOCS". Both must lead to the same
    // folder object, not to two folders for one table.
    EXPECT_EQ(CVantrelFolder::FromInterface(folder), session->GetFolderByName("DOCS"));
    // A record of the folder can be kept under a name.
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(folder->CreateBuffer(&record), S_OK);
    CComBSTR recordName;
    EXPECT_EQ(user.CopyToNamedRecord(record, &recordName), S_OK);
    EXPECT_EQ(user.CopyToNamedRecord(record, nullptr), E_POINTER);
    EXPECT_EQ(LinesWithCode("errlog.err", 1), 0);

    struct Case {
        const char* name;
        HRESULT want;
        const char* message;
    };
    const Case kCases[] = {
        {"", E_INVALIDARG, "Interface IVantrelUser, Function GetFolder called with empty name"},
        {"  ", E_INVALIDARG, "Interface IVantrelUser, Function GetFolder called with empty name"},
        {"NO_SUCH_TABLE", E_FAIL,
         "Interface IVantrelUser, Function GetFolder(\"NO_SUCH_TABLE\") failed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The marker 1 must be overwritten with null on each failure, for a blank name as well as
        // for a table that does not exist.
        IVantrelFolder* out = reinterpret_cast<IVantrelFolder*>(1);
        EXPECT_EQ(user.GetFolder(B(c.name), &out), c.want);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(Logged(c.message));
    }
    EXPECT_EQ(user.GetFolder(B("DOCS"), nullptr), E_POINTER);
    EXPECT_TRUE(Logged("Interface IVantrelUser, Function GetFolder called with invalid (null) "
                       "output Pointer"));
}

// A key that leads to no record is not an error: the function still runs, and the call returns
// S_OK whether the key is empty, malformed or contains quotes.
TEST_F(VantrelUserComTest, FunctionsRunWithoutARecordWhateverTheKey) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    IVantrelUser& user = *session;
    // No key leads to a record yet: every call gives what the dispatch gives without one.
    VTL_DB_WD context;
    context.setCU(session);
    // The expected number is taken from the dispatch itself, with a context that has a session but
    // no record, so the test does not depend on what SomeFunction returns.
    const int want = session->DispatchFunction(&context, "SomeFunction", "a", "b");
    for (const char* key : {"", "   ", "12,00000", ",5", "abc", "1' OR '1'='1", "1.2.3"}) {
        SCOPED_TRACE(key);
        LONG result = 0;
        EXPECT_EQ(user.CallFunction(B(key), B("SomeFunction"), B("a"), B("b"), &result), S_OK);
        EXPECT_EQ(result, want);
        // Filled beforehand, so the empty result must have been written by the call. The two null
        // arguments are accepted as well.
        CComBSTR text(std::string_view("stale"));
        EXPECT_EQ(user.CallStrFunction(B(key), B("SomeFunction"), nullptr, nullptr, &text), S_OK);
        EXPECT_EQ(Text(text), "");
    }
    EXPECT_EQ(user.CallFunction(B(""), B("SomeFunction"), B(""), B(""), nullptr), E_POINTER);
    EXPECT_EQ(user.CallStrFunction(B(""), B("SomeFunction"), B(""), B(""), nullptr), E_POINTER);
    EXPECT_EQ(user.DbDatasync(), 0x50000100) << "the session has no tasks yet";
}

// Follows a record from the client into the session's named records and back, then goes through
// the ways in which keeping it can fail.
TEST_F(VantrelUserComTest, NamedRecordsThroughTheClientInterface) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    IVantrelUser& user = *session;
    // An unknown name is a success with a null record, so a caller has to test the pointer and not
    // just the HRESULT.
    IRecordBuffer* record = reinterpret_cast<IRecordBuffer*>(1);
    EXPECT_EQ(user.GetNamedRecord(B("__GuiViewRoot__"), &record), S_OK);
    EXPECT_EQ(record, nullptr) << "an unknown name gives no record";
    EXPECT_EQ(user.GetNamedRecord(B("x"), nullptr), E_POINTER);

    // A client's record kept under a generated name.
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(user.GetFolder(B("DEMO_DOCUMENT"), &folder), S_OK);
    CComPtr<IRecordBuffer> given;
    ASSERT_EQ(folder->CreateBuffer(&given), S_OK);
    CComBSTR name;
    ASSERT_EQ(user.CopyToNamedRecord(given, &name), S_OK);
    // With position 0, rfind can match only at the very start, which makes this a prefix test:
    // "___RECORD_7" would give 0, and "x___RECORD_7" npos.
    EXPECT_EQ(Text(name).rfind("___RECORD_", 0), 0u) << Text(name);
    CComPtr<IRecordBuffer> named;
    EXPECT_EQ(user.GetNamedRecord(name, &named), S_OK);
    // The same object comes back, not a copy, so changes made through one pointer are seen through
    // the other.
    EXPECT_EQ(named.p, given.p);
    CComBSTR second;
    // Giving the same record again makes a second name and does not return the first one.
    ASSERT_EQ(user.CopyToNamedRecord(given, &second), S_OK);
    EXPECT_NE(Text(second), Text(name));

    EXPECT_EQ(user.CopyToNamedRecord(nullptr, &name), E_INVALIDARG);
    EXPECT_EQ(user.CopyToNamedRecord(given, nullptr), E_POINTER);
    // A record whose folder cannot be had, and one whose folder makes no records.
    struct WithoutFolder : testsupport::RecordDouble {
        // The folder's own error code must reach the caller unchanged, not turned into E_FAIL.
        HRESULT get_Folder(IVantrelFolder**) override { return E_ACCESSDENIED; }
    } withoutFolder;
    EXPECT_EQ(user.CopyToNamedRecord(&withoutFolder, &name), E_ACCESSDENIED);
    // Declared before the record that refers to it, so it is destroyed after that record.
    testsupport::FolderDouble noRecords;
    testsupport::RecordDouble elsewhere(noRecords, "", "");
    EXPECT_EQ(user.CopyToNamedRecord(&elsewhere, &name), E_FAIL);
    EXPECT_TRUE(Logged("Interface IVantrelUser, Function CopyToNamedRecord"));
}

// Both setters obey the same rule: they fill an entry that exists, do not create one, and delete
// it when given null. Each step relies on the state the step before it left.
TEST_F(VantrelUserComTest, RootAndParentRecordsGoIntoTheirNamedRecords) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    IVantrelUser& user = *session;
    // The session's own list, used to create entries and to see whether one exists.
    NamedRecordBuffer& named = *session->GetNamedRecordBuffers();
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(user.GetFolder(B("DEMO_DOCUMENT"), &folder), S_OK);
    CComPtr<IRecordBuffer> root;
    ASSERT_EQ(folder->CreateBuffer(&root), S_OK);
    struct Case {
        const char* name;
        std::function<HRESULT(IRecordBuffer*)> set;
    };
    const Case kCases[] = {
        {"__GuiViewRoot__", [&](IRecordBuffer* record) { return user.SetRootRecord(record); }},
        {"__GuiViewParent__", [&](IRecordBuffer* record) { return user.SetParentRecord(record); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Without the entry the record is not kept.
        EXPECT_EQ(c.set(root), S_OK);
        EXPECT_EQ(named.Find(c.name), nullptr);
        // Creates the entry with a record of its own, which the next call must replace with the
        // given one.
        ASSERT_EQ(named.RecordBuffer_Create(folder, c.name), 0);
        EXPECT_EQ(c.set(root), S_OK);
        CComPtr<IRecordBuffer> kept;
        EXPECT_EQ(user.GetNamedRecord(B(c.name), &kept), S_OK);
        EXPECT_EQ(kept.p, root.p);
        // Null deletes the entry.
        EXPECT_EQ(c.set(nullptr), S_OK);
        EXPECT_EQ(named.Find(c.name), nullptr);
        // The entry is already gone, and deleting it again is still a success.
        EXPECT_EQ(c.set(nullptr), S_OK);
    }
}

// The session asks a new callback for its version. A failed answer leads to a message box on that
// same client, but the callback is kept either way.
TEST_F(VantrelUserComTest, ACallbackThatCannotTellItsVersionIsKeptWithOneWarning) {
    CComPtr<CVANTRELUser> session = LoggedIn();
    struct Case {
        const char* what;
        HRESULT versionAnswer;
        size_t warnings;
    };
    const Case kCases[] = {{"a failing client", E_FAIL, 1}, {"a current client", S_OK, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CComPtr<testsupport::ScriptedClient> client = testsupport::ScriptedClient::Create();
        // Both rows supply the same version text, so the HRESULT alone decides whether the warning
        // appears.
        client->Script("Substitute", {c.versionAnswer, std::nullopt, "5.3.7.0"});
        ASSERT_EQ(session->put_UserInteractionCallback(client), S_OK);
        EXPECT_EQ(session->GetUserInteraction(), client.p);
        const auto versions = client->CallsOf("Substitute");
        // ASSERT stops the test here, since the next line would index an empty vector. The same
        // holds for the boxes below.
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0].args[0], "GETVERSION");
        const auto boxes = client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), c.warnings);
        if (c.warnings == 1) {
            EXPECT_EQ(boxes[0].args[0], "Old Vantrel.exe on this system, you need 5.3.7.0 or "
                                        "higher for use of async functions!");
            EXPECT_EQ(boxes[0].args[1], "Not able to use async functions");
            EXPECT_EQ(boxes[0].args[2], "48");
        }
    }
    // Under a test level the hand-over is traced.
    session->GetEnvironment().exec("_QEL_TEST_=1");
    // Null is accepted and removes the callback. The trace prints the pointer as eight hex digits,
    // so null appears as 0x00000000.
    EXPECT_EQ(session->put_UserInteractionCallback(nullptr), S_OK);
    EXPECT_EQ(session->GetUserInteraction(), nullptr);
    EXPECT_TRUE(Logged("): put_UserInteractionCallback(0x00000000) "));
}

// The session must hold a reference of its own to the application, and answer E_FAIL with a null
// result as long as none has been set.
TEST_F(VantrelUserComTest, TheApplicationOutlivesTheClientsReference) {
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    IVantrelApplication* none = reinterpret_cast<IVantrelApplication*>(1);
    EXPECT_EQ(session->get_Application(&none), E_FAIL);
    EXPECT_EQ(none, nullptr);

    CComPtr<ApplicationDouble> application = ApplicationDouble::Create();
    // The plain address is remembered because Release() empties the smart pointer. It is only
    // compared, never used to reach the object.
    IVantrelApplication* const expected = application;
    session->SetApplication(application);
    // Gives up the test's reference. Without one held by the session, the object could be gone
    // before the next call asks for it.
    application.Release();
    CComPtr<IVantrelApplication> found;
    ASSERT_EQ(session->get_Application(&found), S_OK);
    EXPECT_EQ(found.p, expected);
    // An application is set by now, yet a null out pointer gives E_FAIL here, not the E_POINTER of
    // other methods.
    EXPECT_EQ(session->get_Application(nullptr), E_FAIL);
}

} // namespace
