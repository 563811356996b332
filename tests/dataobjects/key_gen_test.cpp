// A folder's new keys on both personalities: the five texts its key procedure is called with (as
// the database trace shows them), the keys, Errorlevel and the logs of the procedure's status,
// the start-value cache, and the refusals.
#include "dataobjects/vantrel_folder.h"

#include "database/session_on_database.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

using testsupport::ReadFile;

// Runs each test on both personalities: the parameter is true for Oracle and false for SQL Server.
// The set-up makes an empty table KG, opens a folder on it and switches the trace on; a test then
// asks for keys through NewKey and compares the trace line found by TraceLine with the one built
// by Call.
class KeyGenTest : public dbtest::SessionOnDatabase, public ::testing::WithParamInterface<bool> {
protected:
    KeyGenTest() : SessionOnDatabase(GetParam()) {}

    void SetUp() override {
        // The tests of one program share their working directory.
        for (const char* log : {"errlog.err", "dw_error.err", "dbms_log.txt"})
            std::filesystem::remove(log);
        // The logs go before the base set-up, so what a test finds in them comes from its own
        // set-up or its own requests.
        SessionOnDatabase::SetUp();
        CConnectionBase* entry = DefaultEntryWithLogin();
        // A second handle on the default connection, through which the tests change the tables and
        // the procedure catalogue behind the folder's back.
        m_handle = std::make_unique<CVantrelConnection>(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(m_handle->Reconnect());
        // VARCHAR on both: the Oracle personality reports the size of VARCHAR2 columns as 4000.
        const std::string text = "varchar";
        const std::string number = GetParam() ? "NUMBER" : "numeric";
        Run("CREATE TABLE KG (QELKEY " + number + "(18,5) NOT NULL PRIMARY KEY, IDENT " + text +
            "(10), IDENT8 " + text + "(8), CODE5 " + text + "(5), REV " + text + "(2), FILE_NAME " +
            text + "(64))");
        // Needs the open connection of the handle, hence after Reconnect. What it finds decides
        // whether the connection counts as having the key procedures; a procedure deleted later in
        // a test is therefore still called, and the call fails.
        entry->CheckSystemObjects(m_session.p, m_handle->GetADOConnection());
        // Attach takes over the reference that CreateFolder returns, without adding one of its
        // own.
        m_folder.Attach(CVantrelFolder::CreateFolder(u"KG", m_session.p));
        ASSERT_TRUE(m_folder && m_folder->IsReady());
        CComBSTR view;
        // The folder's own view name goes into the expected texts, because the call and the cache
        // dump both show it.
        m_folder->GetViewNameBstr(view);
        m_view = view.ToAnsi();
        // The trace is switched on per session, so a test that makes a second session has to set
        // this again there.
        Set("_DB_TRACE_=8");
    }

    void Run(const std::string& statement) {
        m_handle->GetADOConnection()->Execute(dbtest::B(statement), nullptr,
                                              adCmdText | adExecuteNoRecords);
    }
    void Set(const std::string& assignment) { m_session->GetEnvironment().put(assignment.c_str()); }
    std::string Errorlevel() const {
        return m_session->GetEnvironment().get("Errorlevel").value_or("(unset)");
    }

    // Asks for a new key with a fresh database trace: the result, and the key in key.
    HRESULT NewKey(const std::string& argument, std::string& key) {
        // Without this the trace would still hold the lines of earlier requests, and TraceLine,
        // which takes the first match, would return those.
        std::filesystem::remove("dbms_log.txt");
        CComBSTR result;
        const HRESULT hr = m_folder->GetNewKey(dbtest::B(argument), &result);
        // "(null)" marks a refusal that handed out no text; a request that succeeds with an empty
        // key gives "" instead.
        key = result.m_str ? result.ToAnsi() : "(null)";
        return hr;
    }

    // The trace line that starts with the text, up to its end; "(none)" without one.
    static std::string TraceLine(const std::string& start) {
        const std::string trace = ReadFile("dbms_log.txt");
        const size_t at = trace.find(start);
        // Lines end in CR LF, so the CR ends the match. Without a CR the count becomes huge and
        // substr stops at the end of the trace.
        return at == std::string::npos ? "(none)" : trace.substr(at, trace.find('\r', at) - at);
    }

    // Builds the whole expected line in the order of the procedure's arguments: start values,
    // view, generation spec, field names, field lengths. The trace has no blank between
    // "Procedure" and the procedure's name, so none is added here.
    std::string Call(const char* procedure, const std::string& values, const std::string& spec,
                     const std::string& names, const std::string& lengths) const {
        return std::string("  KeyGen: Aufruf Procedure") + procedure + "( \"" + values + "\", \"" +
               m_view + "\", \"" + spec + "\", \"" + names + "\", \"" + lengths + "\" )";
    }

    std::unique_ptr<CVantrelConnection> m_handle;
    // Declared after m_handle and so released before it, as members are destroyed in reverse
    // order.
    CComPtr<CVantrelFolder> m_folder;
    std::string m_view;
};

// The procedure for the counting type D; type X and a field without a type go to the other one.
constexpr const char* kCounter = "tlvr_keygen_vinc";
constexpr const char* kUnique = "qel_create_key";

TEST_P(KeyGenTest, ArgumentsBecomeTheFiveTextsOfTheCall) {
    // With the cache on, a start value could be replaced by an earlier key, and the trace would
    // not show what the argument alone gives.
    Set("NoClientKeyGenCache=1");
    // A type D0:4:4 becomes the spec 0:4:4:1: fill character 0, position 4, length 4, step 1, so
    // DOC-0000 becomes DOC-0001. Without a fill character the number is padded with blanks, and a
    // bare D covers the whole field, here 10 characters. In AB12X the letters before the digits
    // turn blank and the one after them turns 0, giving "  120" and then "  121". Several fields
    // are joined by commas, but the key is the first one's value. The order of the cases matters:
    // the second DOC-0000 yields DOC-0002 because earlier requests count, although no row is
    // inserted.
    struct Case {
        const char* argument;
        const char* procedure;
        const char* values;
        const char* spec;
        const char* names;
        const char* lengths;
        const char* key;
    } kCases[] = {
        {"FILE_NAME='ABC.DWG',X", kUnique, "ABC.DWG", "X", "FILE_NAME", "64", "ABC.DWG"},
        {"IDENT='DOC-0000',D0:4:4", kCounter, "DOC-0000", "0:4:4:1", "IDENT", "10", "DOC-0001"},
        {"IDENT='A',D", kCounter, "          ", ":0:10:1", "IDENT", "10", "         1"},
        {"IDENT8='DOC-',D:4:4", kCounter, "DOC-", ":4:4:1", "IDENT8", "8", "DOC-   1"},
        {"IDENT8='DOC-',D0:4:4", kCounter, "DOC-0000", "0:4:4:1", "IDENT8", "8", "DOC-0002"},
        {"CODE5='AB12X',D:0:5", kCounter, "  120", ":0:5:1", "CODE5", "5", "  121"},
        {"IDENT='X1' REV='A'", kUnique, "X1,A", "X", "IDENT,REV", "10,2", "X1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        std::string key;
        EXPECT_EQ(NewKey(c.argument, key), S_OK);
        EXPECT_EQ(TraceLine("  KeyGen: Aufruf"),
                  Call(c.procedure, c.values, c.spec, c.names, c.lengths));
        EXPECT_EQ(key, c.key);
        // The result line must agree with the key handed out, so the trace can be relied on when a
        // key is in question.
        EXPECT_EQ(TraceLine("  KeyGen: Result"), std::string("  KeyGen: Result: ") + c.key);
        EXPECT_EQ(Errorlevel(), "0");
    }
    EXPECT_EQ(ReadFile("errlog.err").find("KeyGen"), std::string::npos) << "no warning written";

    // The empty argument: five empty texts but the view, which the procedure refuses.
    std::string key;
    // The request itself succeeds; the refusal by the procedure shows only in Errorlevel, so a
    // caller that looks at the HRESULT alone takes the empty key for a good one.
    EXPECT_EQ(NewKey("", key), S_OK);
    EXPECT_EQ(TraceLine("  KeyGen: Aufruf"), Call(kUnique, "", "", "", ""));
    EXPECT_EQ(Errorlevel(), "401");
    EXPECT_EQ(key, "");
    CComBSTR none;
    EXPECT_EQ(m_folder->GetNewKey(nullptr, &none), S_OK) << "a null argument counts as empty";
    EXPECT_EQ(TraceLine("  KeyGen: Aufruf"), Call(kUnique, "", "", "", ""));
    EXPECT_NE(TraceLine("GetNewKey:Start"), "(none)");
    EXPECT_NE(TraceLine("GetNewKey:End"), "(none)");

    // A stray "," between pairs is taken as a field name and refused before any call.
    EXPECT_EQ(NewKey("IDENT='X1' REV='A' , CODE5='B'", key), E_FAIL);
    EXPECT_EQ(key, "(null)");
    EXPECT_EQ(TraceLine("  KeyGen: Aufruf"), "(none)");
    // The log is compared as bytes: \xB4 is the acute accent in the Windows-1252 code page, and
    // the literal is split so that the text stays readable.
    EXPECT_NE(ReadFile("errlog.err")
                  .find("KeyGen - Field , not found in Folder KG. Can\xB4t "
                        "create new Key on \"IDENT='X1' REV='A' , CODE5='B'\"."),
              std::string::npos);
}

TEST_P(KeyGenTest, TheStatusBecomesErrorlevelAndTheStartValueStaysTheKey) {
    // In the first case 99999 plus 1 needs six digits where the field holds five: Errorlevel
    // becomes 400 and the key stays 99999. The unknown type Q gives 401 and also keeps its start
    // value. Both return S_OK, so Errorlevel is what tells such a key from a new one.
    struct Case {
        const char* argument;
        const char* key;
        const char* errorlevel;
        const char* logged; // in dw_error.err, or ""
    } kCases[] = {
        {"CODE5='99999',D0:0:5", "99999", "400",
         "Key Generation Overflow !. Using Startvalue. Arguments:CODE5='99999',D0:0:5"},
        {"FILE_NAME='A',Q", "A", "401",
         "Internal Error in Key-Creation; error = -1. Arguments:FILE_NAME='A',Q"},
        {"FILE_NAME='A'", "A", "0", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // Each case reads a log of its own; otherwise the messages of the first two would make the
        // last one, which expects none, fail.
        std::filesystem::remove("dw_error.err");
        std::string key;
        EXPECT_EQ(NewKey(c.argument, key), S_OK);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(Errorlevel(), c.errorlevel);
        // A request without a message may leave no log at all, which counts here as an empty one.
        const std::string log =
            std::filesystem::exists("dw_error.err") ? ReadFile("dw_error.err") : std::string();
        if (*c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

TEST_P(KeyGenTest, TheCacheStartsASecondRequestFromTheLastKey) {
    const std::string argument = "IDENT='DOC-0000',D0:4:4 REV='A'";
    std::string key;
    // The first request finds nothing in the cache, so no start value is replaced; its key is then
    // stored under the field names and the spec.
    EXPECT_EQ(NewKey(argument, key), S_OK);
    EXPECT_EQ(key, "DOC-0001");
    EXPECT_EQ(TraceLine("  KeyGen: Startvalues"), "(none)");
    EXPECT_EQ(TraceLine("  " + m_view + "  KeyGen"),
              "  " + m_view + "  KeyGenStartValueCache: IDENT,REV|0:4:4:1(1); ");

    EXPECT_EQ(NewKey(argument, key), S_OK);
    EXPECT_EQ(key, "DOC-0002");
    // Only the counting field's part is replaced, DOC-0000 by DOC-0001; the value A of REV stays.
    // The procedure then starts from DOC-0001 and returns DOC-0002.
    EXPECT_EQ(TraceLine("  KeyGen: Startvalues"),
              "  KeyGen: Startvalues \"DOC-0000,A\" replaced by \"DOC-0001,A\"");
    EXPECT_EQ(TraceLine("  KeyGen: Aufruf"),
              Call(kCounter, "DOC-0001,A", "0:4:4:1", "IDENT,REV", "10,2"));

    // Switched off, nothing is looked up or stored.
    Set("NoClientKeyGenCache=1");
    EXPECT_EQ(NewKey(argument, key), S_OK);
    // The call starts from DOC-0000 again and still gets a new key, so the key's being new does
    // not rest on the cache.
    EXPECT_EQ(key, "DOC-0003");
    EXPECT_EQ(TraceLine("  KeyGen: Aufruf"),
              Call(kCounter, "DOC-0000,A", "0:4:4:1", "IDENT,REV", "10,2"));
    EXPECT_EQ(TraceLine("  " + m_view + "  KeyGen"), "(none)");
    // With the cache on this would add a group FILE_NAME|X; the dump below, written once the cache
    // is on again, must not show it.
    EXPECT_EQ(NewKey("FILE_NAME='ABC'", key), S_OK);
    Set("NoClientKeyGenCache=0");
    EXPECT_EQ(NewKey(argument, key), S_OK);
    EXPECT_EQ(TraceLine("  " + m_view + "  KeyGen"),
              "  " + m_view + "  KeyGenStartValueCache: IDENT,REV|0:4:4:1(1); ")
        << "the request with the cache off stored nothing";
}

TEST_P(KeyGenTest, RefusalsOfTheDatabaseAndOfBadArguments) {
    std::string key;
    // Puts one entry for FILE_NAME|X into the cache, the state that the failing calls below have
    // to preserve.
    EXPECT_EQ(NewKey("FILE_NAME='A',X", key), S_OK);
    // A call without the key among its outputs, and a call that fails, are reported and leave
    // the start-value cache as it was.
    Run("UPDATE server_procedure_parameters SET direction = 1 WHERE procedure_name = "
        "'qel_create_key' AND ordinal = 1");
    EXPECT_EQ(NewKey("FILE_NAME='B',X", key), E_FAIL);
    EXPECT_EQ(key, "(null)");
    EXPECT_EQ(testsupport::LinesWithCode("dw_error.err", 2084), 1);
    // The connection was checked during the set-up, when the procedure existed, so the request
    // gets as far as the call and fails there.
    Run("DELETE FROM server_procedures WHERE name = 'qel_create_key'");
    EXPECT_EQ(NewKey("FILE_NAME='B',X", key), E_FAIL);
    EXPECT_EQ(key, "(null)");
    EXPECT_GE(testsupport::LinesWithCode("dw_error.err", 2084), 2);
    // A counting request uses the other procedure, which still exists, and its trace brings the
    // dump: FILE_NAME|X still has one entry, so neither failed request for B was stored.
    EXPECT_EQ(NewKey("IDENT='DOC-0000',D0:4:4", key), S_OK);
    EXPECT_EQ(TraceLine("  " + m_view + "  KeyGen"),
              "  " + m_view + "  KeyGenStartValueCache: FILE_NAME|X(1); IDENT|0:4:4:1(1); ");

    EXPECT_EQ(m_folder->GetNewKey(dbtest::B("FILE_NAME='A'"), nullptr), E_POINTER);
    // Fields are numbered from 1 in the messages, so the missing '=' after REV is reported for
    // field 2. The error log is not emptied between the cases; that works because the four texts
    // differ.
    struct Case {
        const char* argument;
        const char* logged;
    } kCases[] = {
        {"NOSUCH='A'", "KeyGen - Field NOSUCH not found in Folder KG."},
        {"IDENT 'A'", "KeyGen - Field 1, Folder KG, invalid syntax (near '=')"},
        {"IDENT='A' 'B'", "KeyGen - Field 1, Folder KG, invalid syntax (GenType missing)"},
        {"IDENT='A',D REV", "KeyGen - Field 2, Folder KG, invalid syntax (near '=')"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(NewKey(c.argument, key), E_FAIL);
        EXPECT_EQ(key, "(null)");
        EXPECT_NE(ReadFile("errlog.err").find(c.logged), std::string::npos);
    }
}

TEST_P(KeyGenTest, ADatabaseWithoutTheProcedureIsRefusedBeforeTheCall) {
    // A session whose connection was first used when the database lacked the counter procedure.
    Run("DELETE FROM server_procedures WHERE name = 'tlvr_keygen_vinc'");
    // The fixture's session was checked while the procedure existed, so a second one is needed
    // that learns of its absence.
    const CComPtr<CVANTRELUser> other = CVANTRELUser::Create();
    CConnectionBase* entry = LoginEntry(*other);
    ASSERT_NE(entry, nullptr);
    CVantrelConnection handle(other.p, "QELDefaultConnection");
    ASSERT_TRUE(handle.Reconnect());
    // Must come after the deletion and before the folder is used, for this check records which
    // procedures the connection has.
    entry->CheckSystemObjects(other.p, handle.GetADOConnection());
    EXPECT_EQ(handle.HasKeyIncrementProc(), 0);
    EXPECT_EQ(handle.HasCreateKeyProc(), 1);
    other->GetEnvironment().put("_DB_TRACE_=8");
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(u"KG", other.p));
    ASSERT_TRUE(folder && folder->IsReady());

    CComBSTR key;
    EXPECT_EQ(folder->GetNewKey(dbtest::B("IDENT='DOC-0000',D0:4:4"), &key), E_FAIL);
    EXPECT_NE(ReadFile("errlog.err")
                  .find("KeyGen - Folder KG, Procedure tlvr_keygen_vinc not "
                        "found: no Key-Creation processed"),
              std::string::npos);
    EXPECT_NE(TraceLine("Error: GetNewKey(): Procedure tlvr_keygen_vinc not found: No "
                        "Key-Creation executed"),
              "(none)");
    // Type X needs only qel_create_key, which is still there, so one missing procedure does not
    // stop the other kind of key.
    EXPECT_EQ(folder->GetNewKey(dbtest::B("IDENT='DOC-0000',X"), &key), S_OK);
    EXPECT_EQ(key.ToAnsi(), "DOC-0000");
    // A handle without an entry has neither procedure.
    CVantrelConnection none(nullptr, "QELDefaultConnection");
    EXPECT_EQ(none.HasCreateKeyProc() + none.HasKeyIncrementProc(), 0);
}

TEST_P(KeyGenTest, AViewWithAnOwnerCallsTheOwnersProcedure) {
    // The owner differs by personality and is written in capitals, which the comparison with the
    // capitalised log below relies on.
    const std::string owner = GetParam() ? "VANTREL" : "DBO";
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(platform::com::AnsiToWide(owner + ".KG").c_str(),
                                               m_session.p));
    ASSERT_TRUE(folder && folder->IsReady());
    CComBSTR key;
    EXPECT_EQ(folder->GetNewKey(dbtest::B("FILE_NAME='A'"), &key), S_OK);
    EXPECT_EQ(key.ToAnsi(), "A");
    EXPECT_NE(TraceLine("  KeyGen: Aufruf").find("\"" + owner + ".KG\""), std::string::npos);
    // The call names the owner's procedure, as its failure tells.
    Run("DELETE FROM server_procedures WHERE name = 'qel_create_key'");
    EXPECT_EQ(folder->GetNewKey(dbtest::B("FILE_NAME='B'"), &key), E_FAIL);
    std::string log = ReadFile("dw_error.err");
    // The log may write the procedure's name in either case, so all of it is raised to capitals.
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : log)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(log.find(owner + ".QEL_CREATE_KEY"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Personalities, KeyGenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix becomes part of the test's name, where only letters,
                             // digits and underscores are allowed.
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
