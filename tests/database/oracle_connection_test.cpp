/*
 * Exercises the Oracle dialect against a live database. The tests build tables and views, call the
 * dialect through a connection handle or its entry, and compare return codes, out parameters and
 * rows read back with plain queries. Several also switch on tracing and search dbms_log.txt for
 * the statements that were sent. The object, view and key lookups are given names with quotes in
 * them as well, which must be treated as names that do not exist.
 */
#include "database/oracle_connection.h"

#include "base/product_identity.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

// A session whose default connection is an entry of the Oracle dialect on a fresh Oracle
// database, with a handle on it.
class OracleConnectionTest : public dbtest::ConnectedSession {
protected:
    OracleConnectionTest() : ConnectedSession(true) {}
    void SetUp() override {
        ConnectedSession::SetUp();
        // The later static_casts of m_entry to COracleConnection rely on this check. A null entry
        // fails here too, and a fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(dynamic_cast<COracleConnection*>(m_entry), nullptr);
    }
    // The first column of every row, as texts ("(null)" for NULL).
    std::vector<std::string> Column(const std::string& query) {
        std::vector<std::string> rows;
        _RecordsetPtr records = Connection()->Execute(B(query), nullptr, adCmdText);
        for (; !records->GetEOF(); records->MoveNext()) {
            CComVariant value = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
            // NULL has to be caught before the conversion: a VT_NULL variant cannot be changed to
            // VT_BSTR, so bstrVal would hold no text to read.
            if (value.vt == VT_NULL) {
                rows.emplace_back("(null)");
                continue;
            }
            // Numbers become text here, so an ID column is compared as "1" and not as 1.
            value.ChangeType(VT_BSTR);
            rows.push_back(platform::com::BstrToAnsi(value.bstrVal));
        }
        return rows;
    }
};

TEST_F(OracleConnectionTest, ObjectExistsAsksTheDictionaryByKind) {
    Run("CREATE TABLE DOC_LIST (QELKEY numeric(15,5) PRIMARY KEY, NAME varchar(40))");
    Run("CREATE VIEW V_DOC AS SELECT QELKEY, NAME FROM DOC_LIST");
    struct Case {
        const char* name;
        int kind;
        int want;
    };
    // In these cases a table answers only to kind 20, a view to 23 and the key function to 16; the
    // right name with another kind gives 0. Lower case finds the object as well, although Oracle
    // stores unquoted names in upper case. The two names with a quote must stay one literal: if
    // the quote ended it, "or 1=1" would match every dictionary row and the answer would no longer
    // be 0.
    const Case kCases[] = {
        {"DOC_LIST", 20, 1},      {"doc_list", 20, 1}, {"DOC_LIST", 23, 0},
        {"V_DOC", 23, 1},         {"v_doc", 20, 0},    {"qel_generate_qelkey", 16, 1},
        {"DOC_LIST", 16, 0},      {"MISSING", 20, 0},  {"DOC_LIST", 21, 0},
        {"x') or 1=1 --", 20, 0}, {"DOC'LIST", 20, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(m_handle->ObjectExists(c.name, c.kind), c.want);
    }
}

TEST_F(OracleConnectionTest, JournalRowsGetIncreasingIdsAndOldRowsArePurged) {
    Trace(0x1000);
    // Starts from a value the empty journal cannot produce, so the -1 below proves that the call
    // overwrote it.
    m_entry->SetLastJournalID(77);
    EXPECT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    EXPECT_EQ(m_entry->GetLastJournalID(), -1) << "an empty journal";

    struct Row {
        const char* table;
        int action;
        const char* key;
        const char* stored;
    };
    // Each action number is stored as a word, 1 as DELETE up to 4 as RESETFOLDERS. Table and key
    // must come back exactly as passed in, with the doubled quotes in it''s still doubled and the
    // single one in O'BRIEN still single.
    const Row kRows[] = {
        {"DOC_LIST", 1, "QELKEY=1.00000", "DELETE"},
        {"DOC_LIST", 2, "NAME='it''s'", "INSERT"},
        {"O'BRIEN", 3, "QELKEY=3.00000", "UPDATE"},
        {"DOC_LIST", 4, " ", "RESETFOLDERS"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(m_handle->WriteDMLLog(B(row.table), row.action, B(row.key)), S_OK);
    }
    const std::vector<std::string> ids = Column("SELECT ID FROM DML_LOG ORDER BY ID");
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "4711"), 0) << "the database assigns the ID";
    // Compared as numbers because as text "10" sorts before "9". is_sorted accepts equal
    // neighbours, so adjacent_find is needed to show that no ID occurs twice.
    std::vector<int> numbers;
    for (const std::string& id : ids)
        numbers.push_back(std::stoi(id));
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(Column("SELECT ACTION FROM DML_LOG ORDER BY ID"),
              (std::vector<std::string>{"DELETE", "INSERT", "UPDATE", "RESETFOLDERS"}));
    EXPECT_EQ(Column("SELECT BASE_KEY FROM DML_LOG ORDER BY ID")[1], "NAME='it''s'");
    EXPECT_EQ(Column("SELECT BASETABLE FROM DML_LOG ORDER BY ID")[2], "O'BRIEN");

    // A row written 31 minutes ago is purged; one of a minute ago stays.
    Run("UPDATE DML_LOG SET CREATE_DATE = SYSDATE-31/1440 WHERE ID = " + ids[0]);
    // Oracle date arithmetic counts in days, so 1/1440 is one minute. The purge keeps rows up to
    // 30 minutes old: 31 minutes is just past the limit and 1 minute well inside it.
    Run("UPDATE DML_LOG SET CREATE_DATE = SYSDATE-1/1440 WHERE ID = " + ids[1]);
    // The call that reads the highest ID also purges. Only the oldest row goes, so the highest ID
    // is still that of the fourth row.
    EXPECT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    EXPECT_EQ(m_entry->GetLastJournalID(), numbers.back());
    EXPECT_EQ(Column("SELECT ID FROM DML_LOG ORDER BY ID"),
              (std::vector<std::string>{ids[1], ids[2], ids[3]}));

    const std::string trace = ReadFile("dbms_log.txt");
    EXPECT_NE(trace.find("SELECT MAX(ID) FROM DML_LOG"), std::string::npos);
    EXPECT_NE(trace.find("DELETE from DML_LOG where (SYSDATE-CREATE_DATE)*1440>30"),
              std::string::npos);
}

TEST_F(OracleConnectionTest, JournalWriteOfAnUnknownActionFails) {
    // Action 7 has no word to store. The call must fail, log one error with code 2074 and leave
    // the journal empty.
    EXPECT_EQ(m_handle->WriteDMLLog(B("DOC_LIST"), 7, B("QELKEY=1.00000")), E_FAIL);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2074), 1);
    EXPECT_NE(ReadFile("dw_error.err").find("Can't execute INSERT INTO DML_LOG"),
              std::string::npos);
    EXPECT_TRUE(Column("SELECT ID FROM DML_LOG").empty());
}

TEST_F(OracleConnectionTest, ViewDefinitionJoinsColumnsAndStoredQuery) {
    Run("CREATE TABLE DOC_LIST (QELKEY numeric(15,5) PRIMARY KEY, NAME varchar(40))");
    const std::string query = "SELECT QELKEY AS A, NAME AS B, 1 AS C FROM DOC_LIST";
    Run("CREATE VIEW V_ABC AS " + query);
    Trace(0x4000);
    const std::string user = m_entry->GetDBUser();
    struct Case {
        std::string name;
        HRESULT result;
    };
    // The name may be in any case and may carry the login user as owner. APP.V_ABC names another
    // owner and fails, which holds as long as the tests do not log in as APP.
    const Case kCases[] = {
        {"V_ABC", S_OK},       {"v_abc", S_OK},       {user + ".V_ABC", S_OK},
        {"APP.V_ABC", E_FAIL}, {"V_MISSING", E_FAIL}, {"[V_ABC') or 1=1 --]", E_FAIL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A failing call must leave the caller's text alone, which the preset value makes visible.
        std::string text = "before";
        EXPECT_EQ(m_handle->GetViewDefinitionText(c.name, text), c.result);
        if (c.result == S_OK)
            EXPECT_EQ(text, "CREATE VIEW " + c.name + " (A,B,C) AS " + query);
        else
            EXPECT_EQ(text, "before");
    }
    EXPECT_NE(ReadFile("dbms_log.txt").find("CREATE VIEW V_ABC (A,B,C) AS "), std::string::npos);
}

TEST_F(OracleConnectionTest, KeyFieldNamesFromTheSchemaRowsetOrTheDictionary) {
    Run("CREATE TABLE PAIR_LIST (A numeric(15,5), B varchar(10), C int, PRIMARY KEY (A, B))");
    Run("CREATE TABLE NO_KEY (A int)");
    struct Case {
        const char* direct; // null: the variable unset
        const char* table;
        HRESULT result;
        const char* names;
    };
    // The names are appended to what the string already holds, each after a comma, so "x" becomes
    // "x,A,B". A table without a primary key gives E_FAIL and leaves "x". The outcome must be the
    // same whatever the variable says.
    const Case kCases[] = {
        {nullptr, "PAIR_LIST", S_OK, "x,A,B"}, {"0", "PAIR_LIST", S_OK, "x,A,B"},
        {"", "pair_list", S_OK, "x,A,B"},      {"1", "PAIR_LIST", S_OK, "x,A,B"},
        {"1", "pair_list", S_OK, "x,A,B"},     {"1", "NO_KEY", E_FAIL, "x"},
        {nullptr, "NO_KEY", E_FAIL, "x"},      {"1", "[PAIR_LIST') or 1=1 --]", E_FAIL, "x"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.direct ? c.direct : "(unset)") + " " + c.table);
        // Set anew for each case so that no value carries over to the next one. A null and an
        // empty setting both put the same text, with nothing after the equals sign.
        m_session->GetEnvironment().put(
            (std::string("PKdirectFromOracle=") + (c.direct ? c.direct : "")).c_str());
        CComBSTR names(u"x");
        EXPECT_EQ(m_handle->GetDBKeyFieldNames(names, c.table), c.result);
        std::string got = names.ToAnsi();
        // The dictionary lists the columns without an order.
        if (got == "x,B,A")
            got = "x,A,B";
        EXPECT_EQ(got, c.names);
    }
}

TEST_F(OracleConnectionTest, NewKeysFromTheKeyFunction) {
    const std::string user = m_entry->GetDBUser();
    // Null, the login user and an empty owner must all reach a working key function, and each call
    // must return a larger key than the one before.
    const double first = m_handle->GetNewQELKEY(nullptr);
    EXPECT_GT(first, 0.0);
    const double second = m_handle->GetNewQELKEY(B(user));
    EXPECT_GT(second, first) << "the owner's function";
    const double lower = m_handle->GetNewQELKEY(CComBSTR(u""));
    EXPECT_GT(lower, second);

    COracleConnection* oracle = static_cast<COracleConnection*>(m_entry);
    // An owner without such a function and a missing handle both give -2.0, a value no real key
    // can have since keys are positive.
    EXPECT_EQ(oracle->GetNewQELKEY(m_handle.get(), B("NOBODY")), -2.0);
    EXPECT_EQ(oracle->GetNewQELKEY(nullptr, nullptr), -2.0);
}

TEST_F(OracleConnectionTest, SessionIdAndConnectionsOfOtherTerminals) {
    EXPECT_EQ(m_handle->GetSessionID(), -1) << "no connection carries the product's title";
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    // The title is only part of this application name, so the session lookup has to search within
    // the name instead of comparing it whole. The pointer is kept because an ADO connection closes
    // when its last reference goes.
    _ConnectionPtr titled = OpenOther("Application Name=Client of " + title);
    EXPECT_GE(m_handle->GetSessionID(), 0);

    EXPECT_EQ(m_handle->GetConnectedClientCount(), 0) << "every connection is on this terminal";
    _ConnectionPtr remote = OpenOther("Workstation ID=OTHER-HOST");
    // On another terminal but under a different program name, so it must not count. After remote
    // closes, the count drops to 0 while this connection is still open, which shows that remote
    // was the one counted.
    _ConnectionPtr otherProgram = OpenOther("Workstation ID=OTHER-HOST;Application Name=Tool");
    EXPECT_EQ(m_handle->GetConnectedClientCount(), 1);
    remote->Close();
    EXPECT_EQ(m_handle->GetConnectedClientCount(), 0);
}

TEST_F(OracleConnectionTest, DatabasePasswordChangesOnlyWithPlainNames) {
    const std::string user = m_entry->GetDBUser();
    const std::string oldPassword = m_entry->GetDBPassword();
    // Known content makes any write to the file by a refused change visible.
    testsupport::WriteFile("dbpw.ini", "unchanged\n");
    Trace(0x40);
    COracleConnection* oracle = static_cast<COracleConnection*>(m_entry);
    struct Case {
        std::string user;
        std::string password;
    };
    // A blank, a quote, a semicolon, a non-ASCII letter and an empty user or password are each
    // refused with E_INVALIDARG. ALTER USER takes the name and password as part of the statement
    // text, so such characters could end or change the statement. File and entry must both be
    // untouched afterwards.
    const Case kRefused[] = {
        {user, "new pw"}, {user, "x'y"},      {user, ""},        {"", "abc"},
        {"a;b", "abc"},   {user, "abc;DROP"}, {user, "p\xE4ss"},
    };
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.user + " / " + c.password);
        EXPECT_EQ(
            oracle->SetDBUserPassword(m_handle.get(), "dbpw.ini", c.user, oldPassword, c.password),
            E_INVALIDARG);
    }
    EXPECT_EQ(ReadFile("dbpw.ini"), "unchanged\n");
    EXPECT_EQ(m_entry->GetDBPassword(), oldPassword);

    // Letters, digits, underscore, dollar and hash sign are accepted, so the new password uses
    // them all.
    const std::string newPassword = "New_pw$1#";
    EXPECT_EQ(oracle->SetDBUserPassword(m_handle.get(), "dbpw.ini", user, oldPassword, newPassword),
              S_OK);
    EXPECT_EQ(m_entry->GetDBPassword(), newPassword);
    EXPECT_NE(ReadFile("dbpw.ini"), "unchanged\n");
    EXPECT_EQ(ReadFile("dbpw.ini").find(newPassword), std::string::npos) << "only the cipher text";
    const std::string trace = ReadFile("dbms_log.txt");
    EXPECT_NE(trace.find("ALTER USER " + user + " IDENTIFIED BY"), std::string::npos);
    // The ALTER USER statement is traced, but the password must not appear in the trace.
    EXPECT_EQ(trace.find(newPassword), std::string::npos);

    // The server login took the new password.
    _ConnectionPtr reopened;
    ASSERT_TRUE(SUCCEEDED(reopened.CreateInstance("ADODB.Connection")));
    const std::string head = m_db.setup().connect_string + ";User ID=" + user + ";Password=";
    EXPECT_TRUE(SUCCEEDED(reopened->raw_Open(B(head + newPassword), nullptr, nullptr, -1)));
    // The close has to come first: opening a connection object that is already open fails in any
    // case, and the check of the old password would then pass without testing it.
    reopened->raw_Close();
    EXPECT_TRUE(FAILED(reopened->raw_Open(B(head + oldPassword), nullptr, nullptr, -1)));

    // A password file that cannot take the new password is a failure the caller hears of.
    EXPECT_EQ(oracle->SetDBUserPassword(m_handle.get(), "no/dir/dbpw.ini", user, newPassword,
                                        "Other_pw2"),
              E_FAIL);
}

TEST_F(OracleConnectionTest, FragmentsSelectTheRightRowsInRealQueries) {
    Run("CREATE TABLE ITEMS (ID int, NAME varchar(40), RIGHTS int, CREATED date)");
    // The rows are picked so that each fragment separates them: an underscore against an X in the
    // same place, rights with and without bits 1, 128 and 256, today against yesterday, and one
    // NULL name. TRUNC sets the time to midnight, which the equality tests on dates need.
    Run("INSERT INTO ITEMS VALUES (1, 'Gear_Box', 128, TRUNC(SYSDATE,'DD'))");
    Run("INSERT INTO ITEMS VALUES (2, 'gearXbox', 127, TRUNC(SYSDATE-1,'DD'))");
    Run("INSERT INTO ITEMS VALUES (3, NULL, 384, TO_DATE('20080517','YYYYMMDD'))");
    Run("INSERT INTO ITEMS VALUES (4, 'It''s_box', 0, SYSDATE-5)");
    const auto like = [this](const char* text) {
        CComBSTR condition(std::string_view{text});
        return m_handle->GetLikeCondition(condition).ToAnsi();
    };
    const auto date = [this](const char* text) {
        CComBSTR literal(std::string_view{text});
        EXPECT_EQ(m_handle->GetDateLiteral(literal), S_OK);
        return literal.ToAnsi();
    };
    // The fragment refers to the alias e, so queries using it must name the table e. It ends in a
    // blank, which is why ORDER BY can follow directly.
    CComBSTR rights(u"");
    m_handle->GetRightsCondition(rights);
    CComBSTR lines(u"aASCIICHAR(10)ASCIICHAR(10)b");
    ASSERT_EQ(m_handle->ConvertLineBreaks(lines), 1);
    struct Case {
        std::string query;
        std::vector<std::string> rows;
    };
    // For the rights, 384 is 256+128 and passes both the 128 and the 256 test, while 127 is the
    // only odd value and so the only row with bit 0. The pattern for "_BOX" finds rows 1 and 4 but
    // not gearXbox, because the underscore is escaped. A percent sign stays a wildcard, so "%x"
    // finds every name ending in x; the NULL name never matches.
    const Case kCases[] = {
        {"SELECT ID FROM ITEMS e WHERE " + rights.ToAnsi() + "ORDER BY ID", {"1", "3"}},
        {"SELECT ID FROM ITEMS e WHERE " + m_handle->GetRightsBitCondition(0).ToAnsi(), {"2"}},
        {"SELECT ID FROM ITEMS WHERE " + m_handle->GetBitAndExpression("RIGHTS", "256", "= 256"),
         {"3"}},
        {"SELECT ID FROM ITEMS WHERE CREATED " + m_handle->GetDateCondition(true).ToAnsi(), {"1"}},
        {"SELECT ID FROM ITEMS WHERE CREATED " + m_handle->GetDateCondition(false).ToAnsi(), {"2"}},
        {"SELECT " + m_handle->GetNullFunction().ToAnsi() + "NAME,'-') FROM ITEMS WHERE ID = 3",
         {"-"}},
        {"SELECT " + m_handle->GetLengthFunction().ToAnsi() + "NAME) FROM ITEMS WHERE ID = 1",
         {"8"}},
        {"SELECT ID FROM ITEMS WHERE LOWER(NAME) LIKE " + like("_BOX") + " ORDER BY ID",
         {"1", "4"}},
        {"SELECT ID FROM ITEMS WHERE LOWER(NAME) LIKE " + like("'s_box"), {"4"}},
        {"SELECT ID FROM ITEMS WHERE LOWER(NAME) LIKE " + like("%x"), {"1", "2", "4"}},
        {"SELECT ID FROM ITEMS WHERE CREATED = " + date("2008/05/17"), {"3"}},
        {"SELECT ID FROM ITEMS WHERE CREATED = " + date("17.05.2008"), {"3"}},
        {"SELECT ID FROM ITEMS WHERE CREATED = " + date("20080517"), {"3"}},
        {"SELECT " + lines.ToAnsi() + " FROM DUAL", {"a\r\n\nb"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Column(c.query), c.rows);
    }
}

} // namespace
