/*
 * Writes records the way a session does, from folder to record buffer to connection, and checks
 * what a second client of the database then sees. Since that client has its own connection, it
 * sees only committed data, so its queries tell a committed write from one rolled back. A write
 * changes the table and adds a journal row in the same transaction, and both must appear or vanish
 * together. The session's queue of change notices is compared separately, because it lives outside
 * the transaction.
 */
#include "dataobjects/record_buffer.h"

#include "database/oracle_connection.h"
#include "dataobjects/dml_stmt_list.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "session/kernel_rights.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::B;
using testsupport::ReadFile;

// Record writes of a session through its folders, record buffers and connection on a fresh
// Oracle database, in kernel-rights mode: each write runs in one transaction of the connection.
class OracleRecordWriteTest : public dbtest::SessionOnDatabase {
protected:
    OracleRecordWriteTest() : SessionOnDatabase(true) {}
    void SetUp() override {
        SessionOnDatabase::SetUp();
        CConnectionBase* entry = DefaultEntryWithLogin();
        ASSERT_NE(dynamic_cast<COracleConnection*>(entry), nullptr);
        m_handle = std::make_unique<CVantrelConnection>(&m_session, "QELDefaultConnection");
        ASSERT_TRUE(m_handle->Reconnect());
        entry->CheckSystemObjects(&m_session, m_handle->GetADOConnection());
        // A second client of the same database, with a connection of its own.
        ASSERT_TRUE(SUCCEEDED(m_other.CreateInstance("ADODB.Connection")));
        m_other->Open(CComBSTR(m_db.ConnectString()), nullptr, nullptr, -1);
        Other("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
              "PRICE decimal(10,2), CREATED date)");
        Other("CREATE TABLE NOTES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, "
              "TEXT varchar(40) NOT NULL)");
        // Attach takes over the reference CreateFolder returns; a plain assignment would add
        // another one and leak the folder.
        m_docs.Attach(CVantrelFolder::CreateFolder(u"DOCS", &m_session));
        ASSERT_TRUE(m_docs->IsReady());
    }

    void Other(const std::string& statement) {
        m_other->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    std::string Single(const std::string& query) {
        _RecordsetPtr rows = m_other->Execute(B(query), nullptr, adCmdText);
        if (rows->GetEOF())
            return "(no row)";
        CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        // The conversion fails for a NULL value, which is how "(null)" comes about; "(no row)"
        // marks an empty result.
        return SUCCEEDED(value.ChangeType(VT_BSTR)) ? CComBSTR(value.bstrVal).ToAnsi() : "(null)";
    }
    // Joins the journal into one text in ID order, such as "INSERT DOCS QELKEY=7.00000;", so that
    // one comparison covers content, order and number of rows.
    std::string Journal() {
        std::string journal;
        _RecordsetPtr rows =
            m_other->Execute(B("SELECT ACTION || ' ' || BASETABLE || ' ' || BASE_KEY FROM DML_LOG "
                               "ORDER BY ID"),
                             nullptr, adCmdText);
        for (; !rows->GetEOF(); rows->MoveNext())
            journal +=
                CComBSTR(
                    CComVariant(rows->GetFields()->GetItem(CComVariant(0L))->GetValue()).bstrVal)
                    .ToAnsi() +
                ";";
        return journal;
    }

    CComPtr<CRecordBuffer> NewRecord(CVantrelFolder* folder) {
        CComPtr<IRecordBuffer> buffer;
        EXPECT_EQ(folder->CreateBuffer(&buffer), S_OK);
        void* object = nullptr;
        // Asking for IID_NULL yields the CRecordBuffer object behind the interface, hence the
        // plain cast from void. The returned pointer takes its own reference before the local
        // buffer releases its one.
        EXPECT_EQ(buffer->QueryInterface(IID_NULL, &object), S_OK);
        return static_cast<CRecordBuffer*>(object);
    }
    // The stored record of the key, read as the folder reads a row.
    CComPtr<CRecordBuffer> ReadRecord(const std::string& key) {
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        CComPtr<CRecordBuffer> record(made); // made with count 0
        _RecordsetPtr rows = m_handle->GetADOConnection()->Execute(
            B("SELECT * FROM DOCS WHERE QELKEY=" + key), nullptr, adCmdText);
        EXPECT_FALSE(rows->GetEOF());
        EXPECT_TRUE(record->SetFolderAndInit(m_docs, rows, true));
        // Marks the record as one that exists in the table; the tests go on to update or delete
        // it.
        record->SetStored();
        return record;
    }
    static void Set(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        ASSERT_EQ(record->SetValue(CComVariant(field), value), S_OK);
    }
    static std::string KeyOf(CRecordBuffer* record) {
        CComVariant key;
        EXPECT_EQ(record->GetValue(CComVariant(u"QELKEY"), &key), S_OK);
        // Keys are stored with five decimals; the conversion drops them, so 7.00000 becomes "7".
        // Callers that need the journal's form add ".00000" again.
        EXPECT_EQ(key.ChangeType(VT_I4), S_OK);
        return std::to_string(key.lVal);
    }

    // Declared first and therefore destroyed last of these members, so the mode outlasts the
    // handle and the folder.
    KernelRights m_rights{m_session.GetKernelRightsCounter()};
    std::unique_ptr<CVantrelConnection> m_handle;
    _ConnectionPtr m_other;
    CComPtr<CVantrelFolder> m_docs;
};

TEST_F(OracleRecordWriteTest, InsertUpdateDeleteEachRunAsOneJournaledUnit) {
    CComPtr<CRecordBuffer> record = NewRecord(m_docs);
    // The quote, semicolon, comment marker and umlaut must all arrive as plain data.
    Set(record, u"NAME", CComVariant(u"it's; -- \u00e4"));
    Set(record, u"PRICE", CComVariant(u"12.5"));
    Set(record, u"CREATED", CComVariant(u"20090114"));
    ASSERT_EQ(record->Insert(), 0);
    const std::string key = KeyOf(record);
    const std::string where = "QELKEY=" + key + ".00000";
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE " + where), "it's; -- \xe4");

    // Read back and changed in every field: the values as read must find the row again.
    CComPtr<CRecordBuffer> stored = ReadRecord(key);
    Set(stored, u"NAME", CComVariant(u"new"));
    Set(stored, u"PRICE", CComVariant(u"13"));
    Set(stored, u"CREATED", CComVariant(u"20100201"));
    ASSERT_EQ(stored->Update(), 0);
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE " + where), "new");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS WHERE CREATED=TO_DATE('20100201','YYYYMMDD') "
                     "AND PRICE=13"),
              "1");

    ASSERT_EQ(ReadRecord(key)->Delete(), 0);
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS"), "0");

    EXPECT_EQ(Journal(),
              "INSERT DOCS " + where + ";UPDATE DOCS " + where + ";DELETE DOCS " + where + ";");
    std::vector<std::string> queued;
    for (const DBDataSyncRequest& r : m_session.GetQueuedDBDataSync())
        queued.push_back(r.baseTable + " " + std::to_string(r.action) + " " + r.keyWhere);
    // The session queues its own changes as well, with the action numbers 2 for insert, 3 for
    // update and 1 for delete, in the order they ran.
    EXPECT_EQ(queued,
              (std::vector<std::string>{"DOCS 2 " + where, "DOCS 3 " + where, "DOCS 1 " + where}));
}

TEST_F(OracleRecordWriteTest, AChangeByAnotherClientMakesTheUpdateALostUpdate) {
    Other("INSERT INTO DOCS (QELKEY, NAME) VALUES (5, 'read')");
    CComPtr<CRecordBuffer> record = ReadRecord("5");
    // Changes the row after it was read. The update looks for the row by the values as read, and
    // with NAME no longer 'read' it finds none.
    Other("UPDATE DOCS SET NAME = 'changed meanwhile' WHERE QELKEY = 5");
    Set(record, u"NAME", CComVariant(u"mine"));
    // 301 is the code that native error 50002 maps to.
    EXPECT_EQ(record->Update(), 301);
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=5"), "changed meanwhile");
    EXPECT_EQ(Journal(), "") << "the update's journal row is rolled back";
}

TEST_F(OracleRecordWriteTest, AFailingStatementGivesMinusOne) {
    // The next key the generator hands out is taken already.
    const int next = std::stoi(Single("SELECT QELKEY FROM QELKEY")) + 1;
    Other("INSERT INTO DOCS (QELKEY, NAME) VALUES (" + std::to_string(next) + ", 'taken')");
    CComPtr<CRecordBuffer> record = NewRecord(m_docs);
    Set(record, u"NAME", CComVariant(u"second"));
    // A duplicate key reported as a native error would map to 103; here the caller gets only -1.
    EXPECT_EQ(record->Insert(), -1) << "the list's failure is no native number";
    EXPECT_EQ(Single("SELECT NAME FROM DOCS"), "taken");
    EXPECT_EQ(Journal(), "");
}

TEST_F(OracleRecordWriteTest, AFailureInTheSecondStatementLeavesNothingOfTheFirst) {
    CComPtr<CVantrelFolder> notes;
    notes.Attach(CVantrelFolder::CreateFolder(u"NOTES", &m_session));
    ASSERT_TRUE(notes->IsReady());
    CComPtr<CRecordBuffer> doc = NewRecord(m_docs);
    Set(doc, u"NAME", CComVariant(u"first"));
    // TEXT is left unset on purpose. Generating the statement still succeeds, and the failure
    // comes only when the database runs it.
    CComPtr<CRecordBuffer> note = NewRecord(notes); // TEXT may not be NULL
    CDMLStmtList list(CDMLStmtItem::kInsert);
    ASSERT_EQ(m_docs->GenerateInsert(doc, list), S_OK);
    ASSERT_EQ(notes->GenerateInsert(note, list), S_OK);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(m_handle->ExecuteStmtList(list), E_FAIL);
    // The first insert was valid and ran before the failing one, so an empty table shows that it
    // was rolled back.
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS"), "0");
    EXPECT_EQ(Journal(), "");
    // The rollback does not reach the queue: the notice for the first insert remains although its
    // row is gone.
    EXPECT_EQ(m_session.GetQueuedDBDataSync().size(), 1u) << "the first item's notification";
}

} // namespace
