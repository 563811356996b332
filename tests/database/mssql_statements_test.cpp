/*
 * Runs the MS SQL statements through a CVantrelConnection handle on the embedded server and checks
 * their results together with the text traced to dbms_log.txt. Tracing has to be switched on
 * before the call whose text is looked for. Tests that depend on a server feature probe for it
 * first and are skipped without it. The last test uses a session without an entry and fixes the
 * values the handle then returns.
 */
#include "database/mssql_connection.h"

#include "database/import_command.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;
using testsupport::ReadFile;

class MSSqlStatementsTest : public dbtest::ConnectedSession {
protected:
    // The first column of the first row as text; "(none)" without a row.
    std::string Scalar(const std::string& query) {
        _RecordsetPtr records = m_handle->GetADOConnection()->Execute(B(query), nullptr, adCmdText);
        // An empty result has no current row, so this must be tested before the field is read.
        if (records->GetEOF())
            return "(none)";
        CComVariant value = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
        // NULL cannot be converted to a string; it gets its own text so that a test can tell it
        // from a missing row.
        if (value.vt == VT_NULL)
            return "(null)";
        value.ChangeType(VT_BSTR);
        return platform::com::BstrToAnsi(value.bstrVal);
    }
    // True when the server runs the statement; the tests that need a server feature the
    // embedded server does not offer yet are skipped with its name.
    bool ServerRuns(const std::string& statement) {
        try {
            // The probe really runs on the server, so it should be a statement that changes
            // nothing, like the SELECTs used below.
            m_handle->GetADOConnection()->Execute(B(statement), nullptr, adCmdText);
            return true;
        } catch (...) {
            return false;
        }
    }
};

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body.
// The feature must be a string literal, because it is joined with the texts beside it.
#define REQUIRE_SERVER(statement, feature)                                                         \
    if (!ServerRuns(statement))                                                                    \
    GTEST_SKIP() << "the embedded server does not offer " feature " yet"

TEST_F(MSSqlStatementsTest, ObjectExistsKeepsQuotesAndBracketsInsideTheName) {
    Run("CREATE TABLE DOC_LIST (ID int)");
    // Each name holds a quote or bracket that could change the lookup if it were not escaped.
    // DOC_LIST exists, so a 1 here would mean that part of the name was read as SQL or dropped.
    const char* kNames[] = {"x]') or 1=1 --", "DOC_LIST]') or 1=1 --", "DOC'LIST", "[DOC_LIST",
                            "DOC_LIST]"};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_handle->ObjectExists(name, CConnectionBase::kObjectTable), 0);
    }
    // The plain name is found, so the zeros above do not come from a lookup that finds nothing at
    // all.
    EXPECT_EQ(m_handle->ObjectExists("DOC_LIST", CConnectionBase::kObjectTable), 1);
    EXPECT_EQ(m_handle->ObjectExists("DOC_LIST", 99), 0) << "an unknown kind";
}

TEST_F(MSSqlStatementsTest, JournalEndAndPurge) {
    REQUIRE_SERVER("SELECT MAX(ID) FROM DML_LOG", "the table DML_LOG");
    Trace(0x1000);
    // A value other than -1 is set first, so the -1 below must come from the call and not from the
    // entry's initial state.
    m_entry->SetLastJournalID(77);
    EXPECT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    EXPECT_EQ(m_entry->GetLastJournalID(), -1) << "an empty journal";
    const std::string trace = ReadFile("dbms_log.txt");
    EXPECT_NE(trace.find("SELECT MAX(ID) FROM DML_LOG"), std::string::npos);
    EXPECT_NE(trace.find("DELETE from DML_LOG where DATEDIFF(mi,CREATE_DATE,GETDATE()) > 30"),
              std::string::npos)
        << "the purge runs on an empty journal too";

    // The quote in the key has to survive the trip: it is read back unchanged below. Action 2 is
    // stored as the word INSERT.
    EXPECT_EQ(m_handle->WriteDMLLog(B("DOC"), 2, B("K'1")), S_OK);
    EXPECT_EQ(m_handle->WriteDMLLog(B("DOC"), 3, B("K2")), S_OK);
    EXPECT_EQ(Scalar("SELECT BASE_KEY FROM DML_LOG WHERE ACTION = 'INSERT'"), "K'1");
    EXPECT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    const int last = m_entry->GetLastJournalID();
    // The ID held by the entry must match the highest one in the table, now that the journal has
    // rows.
    EXPECT_EQ(std::to_string(last), Scalar("SELECT MAX(ID) FROM DML_LOG"));

    // Rows older than 30 minutes go (this one a day old), younger ones stay.
    Run("UPDATE DML_LOG SET CREATE_DATE = cast(GETDATE()-'19000102' as datetime) WHERE BASE_KEY = "
        "'K2'");
    // 19000102 is day 1 counted from 1900-01-01, so subtracting it moves the row back one day.
    // That is 1440 minutes, well over the limit of 30.
    EXPECT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DML_LOG"), "1");
    EXPECT_EQ(Scalar("SELECT BASE_KEY FROM DML_LOG"), "K'1");
}

TEST_F(MSSqlStatementsTest, WriteDMLLogRefusesAnUnknownAction) {
    // Actions 2 and 3 are accepted in the test above; 5 has no word of its own, so the logged text
    // shows only the table and the key.
    EXPECT_EQ(m_handle->WriteDMLLog(B("DOC"), 5, B("K1")), E_FAIL);
    EXPECT_NE(ReadFile("dw_error.err")
                  .find("Can't execute INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY) VALUES "
                        "('DOC','K1')"),
              std::string::npos);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2074), 1);
}

TEST_F(MSSqlStatementsTest, ViewTextInPiecesAndTheOwnerRule) {
    REQUIRE_SERVER("SELECT ctext FROM syscomments", "syscomments");
    Run("CREATE TABLE DOC_LIST (ID int, NAME varchar(40))");
    std::string create = "CREATE VIEW V_DOC AS SELECT ID, NAME FROM DOC_LIST WHERE NAME <> '";
    // With 9000 characters in the literal and at most 4000 in a piece, the definition needs at
    // least three pieces, which makes their order matter.
    create += std::string(9000, 'x') + "'";
    Run(create);
    Trace(0x10);
    // The two versions lead to different casts, nvarchar(4000) and varchar(4000); both are looked
    // for in the trace after the loop.
    for (const char* version : {"09.00.1399", "10.00.1600"}) {
        SCOPED_TRACE(version);
        m_entry->SetServerVersion(version);
        // The starting text shows that the definition is appended, not assigned.
        std::string text = "before:";
        EXPECT_EQ(m_handle->GetViewDefinitionText("V_DOC", text), S_OK);
        EXPECT_EQ(text, "before:" + create) << "the pieces joined in colid order";
    }
    const std::string trace = ReadFile("dbms_log.txt");
    // A name without an owner is looked up as dbo.V_DOC, while [sales].V_ORD further down already
    // has one and is passed on as given.
    EXPECT_NE(trace.find("SELECT cast(ctext as nvarchar(4000)) FROM syscomments WHERE id = "
                         "(SELECT OBJECT_ID('dbo.V_DOC')) order by colid"),
              std::string::npos);
    EXPECT_NE(trace.find("SELECT cast(ctext as varchar(4000)) FROM syscomments"),
              std::string::npos);

    std::string text = "kept";
    // A view that does not exist is no error: the call gives S_OK and adds nothing, so a caller
    // has to look at the text to notice it.
    EXPECT_EQ(m_handle->GetViewDefinitionText("[sales].V_ORD", text), S_OK);
    // A quote in the name stays inside the literal: the statement still runs.
    EXPECT_EQ(m_handle->GetViewDefinitionText("V_'MISSING", text), S_OK);
    EXPECT_EQ(text, "kept") << "no view, no change";
    const std::string later = ReadFile("dbms_log.txt");
    EXPECT_NE(later.find("OBJECT_ID('[sales].V_ORD')"), std::string::npos);
}

TEST_F(MSSqlStatementsTest, KeyColumnsOfATable) {
    Run("CREATE TABLE ORDER_POS (ORD int, POS int, TEXT varchar(20), PRIMARY KEY (ORD, POS))");
    Run("CREATE TABLE NO_KEY (A int)");
    // The names are added behind the existing text, each after a comma, in the order of the key.
    CComBSTR names(u"X");
    EXPECT_EQ(m_handle->GetDBKeyFieldNames(names, "ORDER_POS"), S_OK);
    EXPECT_EQ(names.ToAnsi(), "X,ORD,POS");
    CComBSTR none;
    // A table without a primary key counts as a failure, and the output stays empty.
    EXPECT_EQ(m_handle->GetDBKeyFieldNames(none, "NO_KEY"), E_FAIL);
    EXPECT_EQ(none.Length(), 0u);
}

TEST_F(MSSqlStatementsTest, NewKeysWithAndWithoutTheOwner) {
    REQUIRE_SERVER("SELECT * FROM QELKEY", "the table QELKEY");
    Trace(0x1);
    const double first = m_handle->GetNewQELKEY(nullptr);
    // With or without the owner the keys come from the same sequence, so the second must be
    // greater than the first.
    const double second = m_handle->GetNewQELKEY(B("dbo"));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_NE(ReadFile("dbms_log.txt").find("get new QELKEY:"), std::string::npos);
    EXPECT_EQ(m_handle->GetNewQELKEY(B("nobody")), -1.0) << "a failing call";
    EXPECT_EQ(LinesWithCode("errlog.err", 2004), 1);
}

TEST_F(MSSqlStatementsTest, SessionIdAndConnectedClients) {
    EXPECT_GT(m_handle->GetSessionID(), 0);
    EXPECT_NE(m_entry->GetConnectString().ToAnsi().find("Application Name="), std::string::npos)
        << "the connection names the application to the server";
    REQUIRE_SERVER("SELECT program_name, hostname FROM master.dbo.sysprocesses",
                   "master.dbo.sysprocesses");
    // A second connection is opened so that there is one besides the handle's own that could be
    // counted.
    CVantrelConnection second(m_session.p, "QELDefaultConnection");
    ASSERT_TRUE(second.Reconnect());
    EXPECT_EQ(m_handle->GetConnectedClientCount(), 0) << "connections of this host never count";
}

TEST_F(MSSqlStatementsTest, FragmentsSelectTheRightRows) {
    REQUIRE_SERVER("SELECT 'a'+CHAR(13)+CHAR(10)+'b'", "string + with CHAR(n)");
    REQUIRE_SERVER("SELECT cast(convert(char(8),getdate(),112)as datetime)",
                   "convert(char(8), ..., 112)");
    Run("CREATE TABLE ITEMS (NAME varchar(40), RIGHTS int, MADE datetime)");
    // 'axb1' is there because an unescaped a_b[1] would match it. Of the rights, 128 and 255
    // contain the bit 128 and 127 does not, which gives the count of 2 below.
    Run("INSERT INTO ITEMS VALUES ('a_b[1]', 128, GETDATE()); "
        "INSERT INTO ITEMS VALUES ('axb1', 127, GETDATE()); "
        "INSERT INTO ITEMS VALUES ('It''s', 255, GETDATE())");
    CComBSTR like(u"a_b[1]");
    m_handle->GetLikeCondition(like);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS WHERE LOWER(NAME) LIKE " + like.ToAnsi()), "1");
    // The condition is appended to the query and names the column as e.RIGHTS, so the query has to
    // give the table the alias e.
    CComBSTR rights(u"SELECT COUNT(*) FROM ITEMS e WHERE ");
    m_handle->GetRightsCondition(rights);
    EXPECT_EQ(Scalar(rights.ToAnsi()), "2");
    CComBSTR breaks(u"abcASCIICHAR(10)def");
    ASSERT_EQ(m_handle->ConvertLineBreaks(breaks), 1);
    EXPECT_EQ(Scalar("SELECT " + breaks.ToAnsi()), "abc\r\ndef");
    // Both sides are reduced to the date without the time, so rows made at any hour of today
    // compare as equal.
    const std::string today = m_handle->GetDateCondition(true).ToAnsi();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ITEMS WHERE cast(convert(char(8),MADE,112) as "
                     "datetime) " +
                     today),
              "3");
}

TEST_F(MSSqlStatementsTest, WithoutAnEntryTheNewForwardersGiveTheirFixedValues) {
    const CComPtr<CVANTRELUser> empty = CVANTRELUser::Create();
    CVantrelConnection handle(empty.p, "QELDefaultConnection");
    CComBSTR text(u"kept");
    std::string view = "kept";
    EXPECT_EQ(handle.GetRightsBitCondition(7).Length(), 0u);
    EXPECT_EQ(handle.GetViewDefinitionText("V", view), E_FAIL);
    EXPECT_EQ(handle.GetDBKeyFieldNames(text, "T"), E_FAIL);
    EXPECT_EQ(handle.GetDateLiteral(text), E_FAIL);
    // This is E_FAIL (0x80004005) turned into a double. It differs from the -1.0 that a failing
    // call gives when there is an entry.
    EXPECT_EQ(handle.GetNewQELKEY(nullptr), -2147467259.0);
    EXPECT_EQ(handle.GetSessionID(), -1);
    EXPECT_EQ(handle.GetConnectedClientCount(), -1);
    EXPECT_EQ(handle.WriteDMLLog(B("T"), 2, B("K")), E_FAIL);
    EXPECT_EQ(handle.DBDataSyncGetLastID(), E_FAIL);
    EXPECT_EQ(handle.GetNullFunction().Length(), 0u);
    EXPECT_EQ(handle.GetDateCondition(true).Length(), 0u);
    EXPECT_EQ(handle.GetLengthFunction().Length(), 0u);
    EXPECT_EQ(handle.GetRightsCondition(text).Length(), 0u);
    // Both calls return a reference to the same shared empty text, not to the argument. addressof
    // is needed because CComBSTR overloads the & operator.
    EXPECT_EQ(std::addressof(handle.GetLikeCondition(text)),
              std::addressof(handle.GetNullFunction()))
        << "one empty text";
    EXPECT_EQ(handle.ConvertLineBreaks(text), 0);
    CImportCommand command;
    EXPECT_EQ(handle.GetBulkImportScript(command), -1);
    EXPECT_EQ(handle.GetBitAndExpression("a", "b", "c"), "");
    handle.AppendQueryHint(text);
    // The same text went through several of the calls above, so this also shows that they left
    // their argument alone.
    EXPECT_EQ(text.ToAnsi(), "kept");
    EXPECT_EQ(view, "kept");
}

} // namespace
