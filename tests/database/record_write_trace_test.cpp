/*
 * Updates rows through the record buffer on a fresh database and compares the statement trace with
 * the exact text expected. The fixture's set-up connects, fills DOCS and opens its folder; Rename
 * then loads one row into a buffer, marks it stored, changes NAME and updates. The test turns the
 * trace on, makes its writes first, searches the log in the order of the writes and last reads the
 * table back.
 */
#include "base/kernel_rights.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbtest::B;
using testsupport::ReadFile;

// Record writes with the statement trace on: the trace holds each statement as the database layer
// sent it, values in place, also when the server runs statements of one shape on one prepared
// statement.
class RecordWriteTraceTest : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // caught here before m_entry and the connection are used.
        ASSERT_FALSE(HasFatalFailure());
        m_entry->CheckSystemObjects(m_session.p, Connection());
        Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
        for (int key = 1; key <= 3; ++key)
            Run("INSERT INTO DOCS VALUES (" + std::to_string(key) + ", 'name " +
                std::to_string(key) + "')");
        m_docs.Attach(CVantrelFolder::CreateFolder(u"DOCS", m_session.p));
        ASSERT_TRUE(m_docs->IsReady());
    }

    // Renames the stored record of the key through its record buffer.
    HRESULT Rename(int key, const char16_t* name) {
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        CComPtr<CRecordBuffer> record(made); // made with count 0
        _RecordsetPtr rows = Connection()->Execute(
            B("SELECT * FROM DOCS WHERE QELKEY=" + std::to_string(key)), nullptr, adCmdText);
        EXPECT_TRUE(record->SetFolderAndInit(m_docs, rows, true));
        record->SetStored();
        // The expected UPDATE names the old NAME in its WHERE clause, so the row must be loaded
        // into the buffer before the new value is set.
        EXPECT_EQ(record->SetValue(CComVariant(u"NAME"), CComVariant(name)), S_OK);
        return record->Update();
    }

    KernelRights m_rights{m_session->GetKernelRightsCounter()};
    CComPtr<CVantrelFolder> m_docs;
};

TEST_F(RecordWriteTraceTest, EachWriteIsTracedWithItsOwnValues) {
    Trace(1);
    struct Case {
        int key;
        const char16_t* name;
        const char* staged; // the staging statement the trace must show
    };
    // Quotes are doubled twice: it's becomes 'it''s' in the UPDATE, and ''it''''s'' once that
    // UPDATE is itself a literal of the staging INSERT. Key 1 appears as 1.00000 because QELKEY
    // has five decimals.
    const Case kCases[] = {
        {1, u"it's",
         "insert into DML_TEMP values ('UPDATE DOCS SET NAME=''it''''s'' WHERE  NAME=''name 1'' "
         "AND QELKEY=1.00000;',"},
        {2, u"second",
         "insert into DML_TEMP values ('UPDATE DOCS SET NAME=''second'' WHERE  NAME=''name 2'' "
         "AND QELKEY=2.00000;',"},
        {3, u"third",
         "insert into DML_TEMP values ('UPDATE DOCS SET NAME=''third'' WHERE  NAME=''name 3'' "
         "AND QELKEY=3.00000;',"},
    };
    for (const Case& c : kCases)
        ASSERT_EQ(Rename(c.key, c.name), 0);
    const std::string trace = ReadFile("dbms_log.txt");
    size_t from = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        // Starting behind the previous match makes the order of the trace entries part of the
        // check.
        const size_t at = trace.find(c.staged, from);
        ASSERT_NE(at, std::string::npos) << trace;
        const std::string tail = "'UPDATE','DOCS','QELKEY=" + std::to_string(c.key) + ".00000');";
        // Without a further newline, npos - at still exceeds what is left, so substr takes the
        // text to its end.
        std::string line = trace.substr(at, trace.find('\n', at) - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_TRUE(line.ends_with(tail)) << line;
        EXPECT_NE(trace.find("successfull, errorcode=0", at), std::string::npos) << trace;
        from = at + 1;
    }
    _RecordsetPtr rows =
        Connection()->Execute(B("SELECT NAME FROM DOCS ORDER BY QELKEY"), nullptr, adCmdText);
    std::string names;
    for (; !rows->GetEOF(); rows->MoveNext())
        names +=
            CComBSTR(CComVariant(rows->GetFields()->GetItem(CComVariant(0L))->GetValue()).bstrVal)
                .ToAnsi() +
            ";";
    EXPECT_EQ(names, "it's;second;third;");
}

} // namespace
