// The built-in functions that need a logged-in session, on both personalities, on a database that
// the set-up tool made with its demo user and demo configuration: the text results of called
// functions, configuration attributes, the database password dialog, folder resets and their
// journal, event-log entries, the extended-search filter and the replicator's file copy.
#include "base/heap_text.h"
#include "base/kernel_rights.h"
#include "base/password_cipher.h"
#include "base/product_identity.h"
#include "functions/framework/framework_support.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_variant.h"
#include "script/format_letters.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/record_object.h"
#include "support/refusing_trigger.h"
#include "support/temp_dir.h"
#include "types/object_model.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using logintest::B;
using testsupport::LogMessages;
using testsupport::ScriptedClient;
using Args = std::vector<std::string>;

// Calls built-in functions by name in a session of the demo user and checks the result, the
// client's dialogs, the log files and the rows left in the database. Every test runs once for each
// personality, on a database made for it in SetUp. Stored rows are read through the
// administrator's connection, not through the session under test. The files errlog.err and
// dw_error.err are shared by all steps of a test, so a step that counts lines removes them first.
// Ending the session is itself a tested step, because it saves pending configuration changes.
class BuiltinsOnDatabase : public logintest::LoginOnDatabase,
                           public testing::WithParamInterface<bool> {
protected:
    // GetParam reads a static of the test framework, so it can be used here although the
    // WithParamInterface base is constructed later.
    BuiltinsOnDatabase() : LoginOnDatabase(GetParam()) {}
    void SetUp() override {
        // The database comes first: the login takes its ini file and password from m_made.
        MakeDatabase(true);
        LogIn(m_made.ini_file);
    }
    void TearDown() override {
        // The callback goes first. It may hold references to locals of a test body that has
        // already returned, and the end of the session can still call the client.
        m_client->OnCall(nullptr);
        // The context is emptied before the session it points to is released, and the base class
        // clears up after both.
        m_context.init();
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    // Also used in the middle of a test to replace the running session. The context lets go of the
    // old session first and is tied to the new one only after a successful login. A failed login
    // returns from this method alone; a test that called it goes on.
    void LogIn(const std::string& ini) {
        m_context.init();
        m_session = Session(ini);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), S_OK);
        m_context.setCU(m_session.p);
    }
    // Null stands for the fixture's own context, so a call without any context cannot be made
    // through here; tests that need one call Execute on the function object.
    int Call(const char* name, const char* argument, VTL_DB_WD* context = nullptr) {
        return m_session->CallInternalFunction(context ? context : &m_context, name, argument,
                                               nullptr);
    }
    std::string Substituted(const char* text) {
        // The result is a heap text owned by the caller. It is copied before it is freed, and a
        // null result shows as "(none)", which keeps it apart from an empty text.
        char* result = heap_text_failure_as_none(m_session->SubstituteFunctions(&m_context, text));
        const std::string value = result ? result : "(none)";
        str_free(&result);
        return value;
    }
    // The first column of the statement's first row as text, "(null)" for NULL.
    std::string Scalar(const std::string& statement) {
        _RecordsetPtr rows = Admin()->Execute(B(statement), nullptr, adCmdText);
        // Reads the first row without asking whether there is one, so the statement must return at
        // least one row, as a COUNT does.
        CComVariant value = rows->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue();
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
            return "(null)";
        // Numbers become text here, which is why callers compare with "1" or convert back with
        // stoi.
        value.ChangeType(VT_BSTR);
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    // A new record of the folder with the values (kernel rights: the rights are not the point).
    CComPtr<IRecordBuffer>
    NewRecord(const char* folder, const std::vector<std::pair<const char*, CComVariant>>& values) {
        CComPtr<IRecordBuffer> record;
        EXPECT_EQ(m_session->GetFolderByName(folder)->CreateBuffer(&record), S_OK);
        const KernelRights rights(m_session->GetKernelRightsCounter());
        for (const auto& [field, value] : values)
            EXPECT_EQ(record->SetValue(CComVariant(std::string_view(field)), value), S_OK) << field;
        return record;
    }
    // Keeps three outcomes apart: "(no field)" when the record refuses the read, "(null)" for a
    // field without a value, and otherwise the value as text.
    static std::string FieldText(IRecordBuffer* record, const char* field) {
        CComVariant value;
        if (FAILED(record->GetValue(CComVariant(std::string_view(field)), &value)))
            return "(no field)";
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
            return "(null)";
        value.ChangeType(VT_BSTR);
        return CComBSTR(value.bstrVal).ToAnsi();
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_P(BuiltinsOnDatabase, CallSubstitutionsGiveTheReturnString) {
    // The expected text comes from the formatter itself, so the Z9 row checks that the format is
    // handed on, not what it does.
    std::string formatted = "hello";
    fmt_apply(formatted, "Z9");
    struct Case {
        const char* text;
        std::string want;
    };
    // The rows share one session and their order matters, since "#(___ReturnString)" gives the
    // text an earlier call left. The row with ":B" shows "HELLO" but leaves "hello" stored, so the
    // next row reads "[hello] [HELLO]": a format changes the answer, not the stored text. A call
    // whose parenthesis is missing stays in the text as written.
    const std::vector<Case> kCases = {
        {"[#(Call ___ReturnString hello x)]", "[hello]"},
        {"[#(call: ___ReturnString \"two words\")]", "[two words]"},
        {"[#(  CALL :___ReturnString $(USERID))]", "[demo]"},
        {"[#(Call ___ReturnString hello :B)]", "[HELLO]"},
        {"[#(___ReturnString)] [#( ___returnstring :B)]", "[hello] [HELLO]"},
        {"[#(___ReturnString:Z9)]", "[" + formatted + "]"},
        // A function that leaves no text: the call vanishes, the earlier text does not show.
        {"[#(Call ___Return_1 a b)] [#(___ReturnString)]", "[] []"},
        {"[#(Call NoSuchFunction a b)]", "[]"},
        // Texts that are not the forms: other calls of the list, or none.
        {"[#(Call)]", "[]"},
        {"[#(Call ___ReturnString hello x]", "[#(Call ___ReturnString hello x]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Substituted(c.text), c.want) << c.text;

    // A name that only begins with the function's is not its form.
    CPublicFuncVTL* returnString = m_session->GetInternalFunctions()->Find("___ReturnString");
    ASSERT_NE(returnString, nullptr);
    // A text is stored first, so that a form accepted by mistake would return "kept" instead of
    // null.
    ASSERT_EQ(Call("___ReturnString", "kept"), 0);
    for (const char* text : {"(___ReturnStringX)", "(Callx ___ReturnString a)", "(Call", "x"}) {
        // Starts at 99 so that the 0 checked below must have been written by the call.
        int consumed = 99;
        char* result = returnString->ExecuteStr(&m_context, text, &consumed);
        EXPECT_EQ(result, nullptr) << text;
        EXPECT_EQ(consumed, 0) << text;
        str_free(&result);
    }
    // The closed form takes its 17 characters and leaves " rest" to the caller.
    int consumed = 0;
    char* result = returnString->ExecuteStr(&m_context, "(___ReturnString) rest", &consumed);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "kept");
    EXPECT_EQ(consumed, 17);
    str_free(&result);
}

TEST_P(BuiltinsOnDatabase, StringCallsOfTheSessionAndOfARecordGiveTheText) {
    IVantrelUser& user = *m_session;
    CComBSTR text;
    ASSERT_EQ(user.CallStrFunction(B(""), B("___ReturnString"), B("from $(USERID)"), B(""), &text),
              S_OK);
    EXPECT_EQ(text.ToAnsi(), "from demo");
    // The next call writes a new string pointer into text, so the old string is freed first.
    text.Empty();
    // The text of an earlier call does not show through.
    ASSERT_EQ(user.CallStrFunction(B(""), B("___Return_1"), B(""), B(""), &text), S_OK);
    EXPECT_EQ(text.ToAnsi(), "");

    CComPtr<IRecordBuffer> record = NewRecord("ELEMENT", {{"NAME", CComVariant(u"Pump")}});
    BSTR fromRecord = nullptr;
    // The argument is itself a call: the inner one is substituted first and gives "demo", which
    // the outer one then returns.
    ASSERT_EQ(record->CallStrFunction(B("___ReturnString"),
                                      B("#(Call ___ReturnString $(USERID) x)"), B(""), &fromRecord),
              S_OK);
    EXPECT_EQ(platform::com::BstrToAnsi(fromRecord), "demo");
    // The string handed out through a raw BSTR belongs to the caller.
    SysFreeString(fromRecord);
}

TEST_P(BuiltinsOnDatabase, WriteConfigurationWritesAndPublishes) {
    CObjectModel* model = m_session->GetObjectModel();
    ASSERT_NE(model, nullptr);
    struct Case {
        const char* argument;
        int want;
        const char* value; // the attribute afterwards, null: none
        const char* line;  // the 1234 line, "" for none
    };
    // The rows build on one another in one session. Row one sets red, row two replaces it with
    // "dark blue" and publishes it, and the two rows without a value must leave that alone;
    // without "-publish" the missing value is also logged. The failures are -1 for a missing
    // argument, -2 for a protected attribute and -3 for an unknown type.
    const Case kCases[] = {
        {"ELEMENT COLOR red", 0, "red", ""},
        {"-PUBLISH ELEMENT COLOR \"dark blue\"", 0, "dark blue", ""},
        {"-publish ELEMENT COLOR", 0, "dark blue", ""},
        {"ELEMENT COLOR", 0, "dark blue",
         "Empty 3rd Argument in ___WriteConfiguration( ELEMENT COLOR ) (ELEMENT COLOR ...)"},
        {"ELEMENT super x", -2, nullptr,
         "Invalid 2nd Argument in ___WriteConfiguration( ELEMENT super x ) (ELEMENT super ...): "
         "\"super\" is special protected Attribute"},
        {"-publish ELEMENT DefaultRights 7", -2, nullptr,
         "Invalid 2nd Argument in ___WriteConfiguration( -publish ELEMENT DefaultRights 7 ) "
         "(ELEMENT DefaultRights ...): \"DefaultRights\" is special protected Attribute"},
        {"ELEMENT", -1, nullptr,
         "Empty 2nd Argument in ___WriteConfiguration( ELEMENT ) (ELEMENT ...)"},
        {"-publish", -1, nullptr, "Empty 1st Argument in ___WriteConfiguration( -publish )"},
        {"$(NO_SUCH_VARIABLE)", -1, nullptr,
         "Empty Argument in ___WriteConfiguration($(NO_SUCH_VARIABLE))"},
        {"NoSuchType COLOR x", -3, nullptr,
         "Error in ___WriteConfiguration( NoSuchType COLOR x ) (NoSuchType COLOR x)"},
    };
    for (const Case& c : kCases) {
        std::remove("errlog.err");
        EXPECT_EQ(Call("___WriteCOnfiguration", c.argument), c.want) << c.argument;
        if (c.value) {
            std::string value;
            EXPECT_TRUE(model->GetTypeSymbol("ELEMENT", "COLOR", value)) << c.argument;
            EXPECT_EQ(value, c.value) << c.argument;
        }
        const std::vector<std::string> lines = LogMessages(1234);
        if (c.line[0] == '\0') {
            EXPECT_TRUE(lines.empty()) << c.argument;
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.argument;
        }
    }
    std::string super;
    // The model may have a Super value of its own; what it must not have is the "x" of the refused
    // call.
    EXPECT_FALSE(model->GetTypeSymbol("ELEMENT", "Super", super) && super == "x");
    // A new session reads the published attribute.
    LogIn(m_made.ini_file);
    std::string published;
    EXPECT_TRUE(m_session->GetObjectModel()->GetTypeSymbol("ELEMENT", "COLOR", published));
    EXPECT_EQ(published, "dark blue");
}

// A change written without "-publish" is saved at the session's end: when the table refuses it
// then, the change is lost but told to the user and in the error log with the database's reason,
// and the rest of the session's end runs (no step is skipped by an exception).
TEST_P(BuiltinsOnDatabase, AConfigurationChangeTheEndCannotSaveIsToldWithItsReason) {
    // Answers 0 because the change so far exists only in the session; the table is not written
    // yet.
    EXPECT_EQ(Call("___WriteCOnfiguration", "ELEMENT COLOR green"), 0);
    // Both statements are refused, so the save fails whether it adds a row or changes one. The
    // triggers are made after the login and the change, leaving the session's end as the step they
    // hit.
    for (const char* what : {"INSERT", "UPDATE"})
        ASSERT_EQ(
            testsupport::MakeRefusingTrigger(m_made.database_file, std::string("refuse_") + what,
                                             std::string("BEFORE ") + what + " ON CONFIGURATION2"),
            SQLITE_OK);
    m_client->ClearCalls();
    std::remove("errlog.err");
    // Dropping the session starts the save, so log and client are read only after this line. The
    // fixture still holds the client, whose recorded calls therefore outlive the session.
    m_session.Release();
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(log.find("Unhandled Exception"), std::string::npos) << log;
    const std::vector<std::string> lines = LogMessages(2128);
    ASSERT_EQ(lines.size(), 1u) << log;
    EXPECT_NE(lines[0].find("cannot be saved"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("refused by the test"), std::string::npos) << lines[0];
    const auto shown = m_client->CallsOf("MessageBox");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].args[0].find("refused by the test"), std::string::npos) << shown[0].args[0];
    // The session ended whole: a new one logs in and finds the change not there.
    LogIn(m_made.ini_file);
    std::string color;
    // An older COLOR value would be acceptable here; only the lost "green" must not be found.
    EXPECT_FALSE(m_session->GetObjectModel()->GetTypeSymbol("ELEMENT", "COLOR", color) &&
                 color == "green");
}

TEST_P(BuiltinsOnDatabase, DatabasePasswordAsksWhileOthersWork) {
    // Replaces the session from SetUp with one whose ini file works with a password file, the
    // dbpw.ini that the last part of the test takes away.
    LogIn(UsePasswordFile());
    // Nobody else connected: no question, the client's dialog.
    m_client->ClearCalls();
    m_client->ScriptNumber("Command", 0);
    EXPECT_EQ(Call("___ChangePassWord", "__db__"), 0);
    EXPECT_TRUE(m_client->CallsOf("AskQuestion").empty());
    ASSERT_EQ(m_client->CallsOf("Command").size(), 1u);
    EXPECT_EQ(m_client->CallsOf("Command")[0].args, (Args{"ChangeDBPW", ""}));

    // A client of another computer: the warning, and a cancel sends nothing.
    std::string other = m_made.connect_string + ";Workstation ID=OTHER-HOST";
    // Both personalities name another workstation; the SQL Server connection also gives an
    // application name made of the product's short title and year.
    if (!m_oracle) {
        const CProductIdentity* product = CProductIdentity::GetInstance();
        other += ";Application Name=" + product->GetShortTitle() + " " + product->GetYear();
    }
    _ConnectionPtr elsewhere;
    elsewhere.CreateInstance("ADODB.Connection");
    elsewhere->Open(B(other), B(m_made.login), B(m_made.password), adOptionUnspecified);
    // The numbers are button positions. 0 is the first label, the one that changes the password,
    // and it alone lets the command through; 1 and 2 answer -3 and must send nothing.
    for (const LONG answer : {1L, 2L, 0L}) {
        m_client->ClearCalls();
        m_client->ScriptNumber("AskQuestion", answer);
        m_client->ScriptNumber("Command", 0);
        EXPECT_EQ(Call("___ChangePassWord", "__DB__"), answer == 0 ? 0 : -3) << answer;
        const std::vector<ScriptedClient::Call> asked = m_client->CallsOf("AskQuestion");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args[0], m_session->GetUtexText("PWD5001 Kennwort \xE4ndern"));
        EXPECT_EQ(asked[0].args[1], m_session->GetUtexText("QELS137 Abbrechen"));
        EXPECT_NE(asked[0].args[3].find("Achtung ! Beenden sie bitte alle sonstigen " +
                                        m_session->GetProductInfo(1) + "-Sitzungen, bevor"),
                  std::string::npos)
            << asked[0].args[3];
        EXPECT_EQ(m_client->CallsOf("Command").size(), answer == 0 ? 1u : 0u) << answer;
    }
    // With the other connection gone there is no warning to answer, and the calls below get as far
    // as the password file.
    elsewhere->Close();

    // A password file that is missing or cannot be written: the message names it.
    const auto refused = [&](const char* what) {
        m_client->ClearCalls();
        std::remove("errlog.err");
        EXPECT_EQ(Call("___ChangePassWord", "__DB__"), -2) << what;
        EXPECT_EQ(LogMessages(3780),
                  std::vector<std::string>{"___ChangePassword(__DB__): Error: \"dbpw.ini\" file "
                                           "not found or write access denied"})
            << what;
        const std::vector<ScriptedClient::Call> shown = m_client->CallsOf("MessageBox");
        ASSERT_EQ(shown.size(), 1u) << what;
        // \xFC is the single Latin-1 byte for the u with two dots; the message is one-byte text,
        // so a UTF-8 spelling would not be found in it.
        EXPECT_NE(shown[0].args[0].find("schreibgesch\xFCtzt"), std::string::npos) << what;
        EXPECT_NE(shown[0].args[0].find("\"dbpw.ini\""), std::string::npos) << shown[0].args[0];
        EXPECT_TRUE(m_client->CallsOf("Command").empty()) << what;
    };
    // Root can write to a file whatever its mode, so the read-only case would not fail there and
    // is left out.
    if (geteuid() != 0) {
        chmod("dbpw.ini", 0444);
        refused("read-only");
    }
    // Deleting needs write access to the directory, not to the file, so it works after the chmod
    // as well.
    std::remove("dbpw.ini");
    refused("missing");
}

TEST_P(BuiltinsOnDatabase, FolderResetsAreJournaledUnlessLocal) {
    const std::string count =
        "SELECT COUNT(*) FROM DML_LOG WHERE BASETABLE = 'ELEMENT' AND ACTION = 'RESETFOLDERS'";
    struct Case {
        const char* argument;
        bool journaled;
    };
    // The word local, its value and the blanks around "=" may be written in several ways, but the
    // value decides: "local = false" is journaled like a plain reset.
    const Case kCases[] = {
        {"ELEMENT", true},
        {"ELEMENT local = true", false},
        {"ELEMENT local=true", false},
        {"ELEMENT  LOCAL= True", false},
        {"ELEMENT local =true", false},
        {"ELEMENT local = false", true},
    };
    // Earlier steps may have left journal rows, so the test counts upward from what is there: one
    // more for a journaled reset, none for a local one.
    int journal = std::stoi(Scalar(count));
    for (const Case& c : kCases) {
        EXPECT_EQ(Call("___ResetFolder", c.argument), 0) << c.argument;
        journal += c.journaled ? 1 : 0;
        EXPECT_EQ(std::stoi(Scalar(count)), journal) << c.argument;
    }
    // A name that substitutes to nothing answers 2, while a null argument or a null context
    // answers 1. None of these calls may add a journal row, which the last line checks.
    EXPECT_EQ(Call("___ResetFolder", "$(NO_SUCH_VARIABLE)"), 2);
    CPublicFuncVTL* reset = m_session->GetInternalFunctions()->Find("___ResetFolder");
    EXPECT_EQ(reset->Execute(&m_context, nullptr, nullptr), 1);
    EXPECT_EQ(reset->Execute(nullptr, "ELEMENT", nullptr), 1);
    EXPECT_EQ(std::stoi(Scalar(count)), journal);
}

TEST_P(BuiltinsOnDatabase, AFolderResetWhoseJournalRowIsRefusedFails) {
    const std::string count = "SELECT COUNT(*) FROM DML_LOG WHERE ACTION = 'RESETFOLDERS'";
    const std::string before = Scalar(count);
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_journal",
                                               "BEFORE INSERT ON DML_LOG"),
              SQLITE_OK);
    std::remove("errlog.err");
    std::remove("dw_error.err");
    // The same refusal is 3 from the built-in and -1 from the session's own method. Each of the
    // two calls logs one 2800 line, hence the two expected below.
    EXPECT_EQ(Call("___ResetFolder", "ELEMENT"), 3);
    EXPECT_EQ(m_session->ResetFolder("ELEMENT", false), -1);
    EXPECT_EQ(LogMessages(2800).size(), 2u);
    EXPECT_NE(testsupport::ReadFile("dw_error.err").find("refused by the test"), std::string::npos)
        << "the server's reason";
    // Shows that the trigger stops the journal row and not the reset itself: a local reset writes
    // no row and still succeeds.
    EXPECT_EQ(Call("___ResetFolder", "ELEMENT local = true"), 0) << "nothing to journal";
    EXPECT_EQ(Scalar(count), before);
}

// A record write the server refuses says why on either server: the call answers a failure, the
// record stays as it was, the database error log holds the server's reason, and a refused lock
// has its own error-log line.
TEST_P(BuiltinsOnDatabase, ARefusedRecordWriteTellsTheServersReason) {
    // The row is inserted by SQL and not through the session, so its name and rights are known
    // exactly and can be compared at the end.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, OWNER_GROUP, RIGHTS) VALUES "
        "(5001, 'DEMO.DRAWING', 'Pump', 'demo', 'DEMO', 1049607)");
    // head[7] is the first letter after "BEFORE ", U or D, which gives the two triggers different
    // names.
    for (const char* head : {"BEFORE UPDATE ON ELEMENT", "BEFORE DELETE ON ELEMENT"})
        ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file,
                                                   std::string("refuse_") + head[7], head),
                  SQLITE_OK);
    CComPtr<IRecordBuffer> record =
        testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), 5001);
    ASSERT_NE(record, nullptr);
    m_context.setIRecordBuffer(record);
    // Changing a field and locking are both stopped by the UPDATE trigger, because a lock is
    // written into the record's row; deleting meets the DELETE trigger.
    const struct {
        const char* function;
        const char* argument;
        const char* line; // the function's own error-log line (3880); null: none looked for
    } kCases[] = {
        {"___ChangeField", "NAME=Valve", nullptr},
        {"___Lock", "", "___Lock: the record cannot be written: "},
        {"___DeleteRecord", "2", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.function);
        // Both logs are removed in each turn, otherwise the reason left by the previous function
        // would satisfy the check.
        std::remove("dw_error.err");
        std::remove("errlog.err");
        EXPECT_NE(Call(c.function, c.argument), 0);
        EXPECT_NE(testsupport::ReadFile("dw_error.err").find("refused by the test"),
                  std::string::npos)
            << testsupport::ReadFile("dw_error.err");
        if (c.line != nullptr) {
            const std::vector<std::string> lines = LogMessages(3880);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("refused by the test"), std::string::npos) << lines[0];
        }
    }
    // Read from the table, not from the buffer in the context: name and rights must be unchanged,
    // so the refused lock has left nothing behind either.
    EXPECT_EQ(Scalar("SELECT NAME FROM ELEMENT WHERE QELKEY = 5001"), "Pump");
    EXPECT_EQ(Scalar("SELECT RIGHTS FROM ELEMENT WHERE QELKEY = 5001"), "1049607");
}

TEST_P(BuiltinsOnDatabase, LogEntriesOfScriptsAndDownloads) {
    const std::string rows = "SELECT COUNT(*) FROM VTL_LOG";
    const int before = std::stoi(Scalar(rows));
    // The first word becomes the source in capitals, and the rest is substituted and becomes the
    // data. With one word alone, as in the next call, the data is NULL and not an empty text.
    EXPECT_EQ(Call("___LogWrite", "myEvent Pump $(USERID) checked"), 0);
    EXPECT_EQ(Call("___LogWrite", "  myEvent  "), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'MYEVENT' AND "
                     "LOG_DATA = 'Pump demo checked'"),
              "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'MYEVENT' AND "
                     "LOG_DATA IS NULL"),
              "1");
    // An event name used for the first time gets a number of its own, from 2001 upwards.
    EXPECT_GE(m_session->GetLogEventFilter().FindEventId("MYEVENT"), 2001);

    // A copy the client made is a download; one it refused is not.
    m_client->ScriptNumber("Command", 0);
    EXPECT_EQ(Call("___CopyFilesToLocal", "drawing $(USERID).dwg"), 0);
    m_client->ScriptNumber("Command", -1);
    EXPECT_EQ(Call("___CopyFilesToLocal", "refused.dwg"), -1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_F_DOWNLOAD' AND "
                     "LOG_DATA = 'drawing demo.dwg'"),
              "1");
    // Two script entries and one download make three; the refused copy must not add a row.
    EXPECT_EQ(std::stoi(Scalar(rows)), before + 3);

    // A failed write gives the writer's result and its line.
    Run("DROP TABLE VTL_LOG");
    std::remove("errlog.err");
    EXPECT_EQ(Call("___LogWrite", "myEvent lost"), -3);
    EXPECT_EQ(LogMessages(1), std::vector<std::string>{
                                  "___LogWrite: Error writing LogMessage \"myEvent lost\" (-3)"});
    EXPECT_EQ(Call("___LogWrite", "$(NO_SUCH_VARIABLE)"), -1);
    EXPECT_EQ(Call("___LogWrite", "x", reinterpret_cast<VTL_DB_WD*>(const_cast<char*>("untagged"))),
              -1);
}

TEST_P(BuiltinsOnDatabase, EditFilterCopiesOnlyFolderRecords) {
    struct Seen {
        std::string dialog, entityType, name, key;
    };
    std::vector<Seen> seen;
    // The values are copied while the client's call is still running, because the record handed to
    // the dialog need not exist once the call has returned.
    m_client->OnCall([&](const ScriptedClient::Call& call) {
        if (call.method != "Command")
            return;
        // The client records objects as untyped const pointers, so the type has to be restored by
        // hand; the third object of a Command call is the record.
        auto* record = static_cast<IRecordBuffer*>(const_cast<void*>(call.objects[2]));
        seen.push_back({call.args[1], record ? FieldText(record, "ENTITY_TYPE") : "(no record)",
                        record ? FieldText(record, "NAME") : "",
                        record ? FieldText(record, "QELKEY") : ""});
    });
    struct Case {
        const char* entityType; // of the context's record, null: none
        const char* argument;
        const char* dialog;
        bool copied;
        bool keyKept;
    };
    // A context record of type QEL.FOLDER or QEL.FOLDERS is copied, but QEL.FOLDER.IMPORT is not,
    // although it begins the same way. "-P" in either case names the dialog, overrides a word
    // before it and keeps the record's key. Without it the key is dropped, so the dialog gets the
    // values but not the identity of the saved record.
    const Case kCases[] = {
        {"QEL.FOLDER", "", "ExtendedSearch", true, false},
        {"qel.folder", "-P Mine", "Mine", true, true},
        {"QEL.FOLDER", "First -p Second", "Second", true, true},
        {"QEL.FOLDERS", "", "ExtendedSearch", true, false},
        {"QEL.FOLDER.IMPORT", "", "ExtendedSearch", false, false},
        {"DEMO.DRAWING", "", "ExtendedSearch", false, false},
        {nullptr, "$(USERID)", "demo", false, false},
    };
    for (const Case& c : kCases) {
        seen.clear();
        VTL_DB_WD context;
        context.setCU(m_session.p);
        CComPtr<IRecordBuffer> record;
        if (c.entityType) {
            record = NewRecord("Folder_FolderStructure",
                               {{"QELKEY", CComVariant(LONG{77})},
                                {"ENTITY_TYPE", CComVariant(std::string_view(c.entityType))},
                                {"NAME", CComVariant(u"Saved filter")}});
            context.setIRecordBuffer(record);
        }
        // 3 is just a recognisable number: the built-in has to pass the client's result on
        // unchanged.
        m_client->ScriptNumber("Command", 3);
        EXPECT_EQ(Call("___EditFilter", c.argument, &context), 3) << c.argument;
        ASSERT_EQ(seen.size(), 1u) << c.argument;
        EXPECT_EQ(seen[0].dialog, c.dialog) << c.argument;
        // The copied record's values come last, its entity type among them.
        EXPECT_EQ(seen[0].entityType, c.copied ? c.entityType : "QEL.FOLDER") << c.argument;
        EXPECT_EQ(seen[0].name, c.copied ? "Saved filter" : "(null)") << c.argument;
        // rfind with position 0 tests for a beginning, so the key counts as kept even if its text
        // has something after the 77.
        EXPECT_EQ(seen[0].key.rfind("77", 0) == 0, c.keyKept)
            << c.argument << " key " << seen[0].key;
        if (record) {
            EXPECT_EQ(FieldText(record, "ENTITY_TYPE"), c.entityType)
                << "the context's record stays";
        }
    }
}

TEST_P(BuiltinsOnDatabase, ReplicatorCopyGetsTheClearPasswordAndNoLogShowsIt) {
    char cipher[128] = {};
    // The cipher is made at run time, so the test does not rely on a fixed cipher text.
    ASSERT_EQ(CSWProtect::cipherPwd("Geheim7", 7, cipher, sizeof cipher), 0);
    std::vector<std::string> lines;
    // Registers a function under the name the built-in passes its work to. The probe records the
    // rebuilt line and answers 5, which must come back as the built-in's own result.
    frameworktest::ProbeFunc& copy =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "ReplTextcopy", 0, 5);
    copy.body = [&](frameworktest::ProbeFunc&, VTL_DB_WD*, const char* argument, const char* text) {
        lines.push_back(argument);
        EXPECT_TRUE(text == nullptr || *text == '\0') << text;
        return 5;
    };
    // The cipher reaches the call through a variable, so the argument has to be substituted before
    // the password is deciphered.
    m_session->GetEnvironment().put(("CIPHER=" + std::string(cipher)).c_str());
    // Set for the calls whose trace is looked for in the error log below, and put back to 0 after
    // that check.
    m_session->GetEnvironment().exec("_QEL_TEST_=44");
    struct Case {
        const char* argument;
        const char* line;
    };
    // A deciphered password keeps the quotes it stood in, and blanks around the cipher inside them
    // are dropped. Switches work with "-" or "/" and in either letter case. A password that is no
    // cipher goes through as it is, and "-L0" disappears as a whole word.
    const Case kCases[] = {
        {"-L1 -P\"$(CIPHER)\" \"source file\" target", "-L -P\"Geheim7\" \"source file\" target "},
        {"-L0 /p$(CIPHER) a", "/pGeheim7 a "},
        {"-l5 'x y' -p' $(CIPHER) '", "-L 'x y' -p'Geheim7' "},
        {"-Pnotcipher a", "-Pnotcipher a "},
        {"-P notcipher", "-P notcipher "},
        {"/L", "/L "},
    };
    for (const Case& c : kCases) {
        lines.clear();
        EXPECT_EQ(Call("___ReplicatorCopyFile", c.argument), 5) << c.argument;
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.argument;
    }
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(log.find("Geheim7"), std::string::npos) << log;
    // The search for the clear password would also succeed on an empty log; this line proves that
    // the call was traced, with stars in the password's place.
    EXPECT_NE(log.find("ReplTextcopy arg=-L -P\"***\" \"source file\" target"), std::string::npos)
        << log;

    m_session->GetEnvironment().exec("_QEL_TEST_=0");
    // The three refusals are told apart: -2 for an empty argument, -3 for one that substitutes to
    // nothing and -1 for a missing context. The last needs Execute, because Call would put in the
    // fixture's context.
    EXPECT_EQ(Call("___ReplicatorCopyFile", ""), -2);
    EXPECT_EQ(Call("___ReplicatorCopyFile", "$(NO_SUCH_VARIABLE)"), -3);
    CPublicFuncVTL* replicator = m_session->GetInternalFunctions()->Find("___ReplicatorCopyFile");
    EXPECT_EQ(replicator->Execute(nullptr, "a", nullptr), -1);
    // The list was last cleared in the loop's final turn, so it still holds that one line if no
    // refused call got through.
    EXPECT_EQ(lines, std::vector<std::string>{"/L "}) << "a refused call reaches nothing";
}

// No probe is added here, so the name ReplTextcopy has no function behind it and the built-in
// hands back 99, the answer for an unknown function.
TEST_P(BuiltinsOnDatabase, ReplicatorCopyWithoutTheComponentIsUnknown) {
    EXPECT_EQ(Call("___ReplicatorCopyFile", "a b"), 99);
}

// Runs each test for false and for true. The returned word becomes part of the test's name, where
// the framework accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Personalities, BuiltinsOnDatabase, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
