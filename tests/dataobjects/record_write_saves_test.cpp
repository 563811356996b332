// A record buffer saved more than once, on both personalities: after a successful Update or Insert
// its original values are the values written and its modified flags are clear, so a later save
// guards against what the database holds; a change by another client in between is still a lost
// update (301).
#include "base/kernel_rights.h"
#include "database/session_on_database.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "support/record_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using dbtest::B;

constexpr int kLostUpdate = 301;

class RecordWriteSaves : public dbtest::ConnectedSession, public testing::WithParamInterface<bool> {
protected:
    RecordWriteSaves() : ConnectedSession(GetParam()) {}
    void SetUp() override {
        ConnectedSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_entry->CheckSystemObjects(m_session.p, Connection());
        m_other = OpenOther();
        Other("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40), "
              "PRICE decimal(10,2), CREATED " +
              std::string(GetParam() ? "date" : "datetime") + ")");
        m_docs.Attach(CVantrelFolder::CreateFolder(u"DOCS", m_session.p));
        ASSERT_TRUE(m_docs->IsReady());
    }

    void Other(const std::string& statement) {
        m_other->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    std::string Single(const std::string& query) { return dbtest::ValueText(m_other, query); }
    // The stored row of the key, read as the folder reads a row.
    CComPtr<CRecordBuffer> ReadRecord(const std::string& key) {
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        CComPtr<CRecordBuffer> record(made);
        _RecordsetPtr rows =
            Connection()->Execute(B("SELECT * FROM DOCS WHERE QELKEY=" + key), nullptr, adCmdText);
        EXPECT_FALSE(rows->GetEOF());
        EXPECT_TRUE(record->SetFolderAndInit(m_docs, rows, true));
        record->SetStored();
        return record;
    }
    static void Set(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        ASSERT_EQ(record->SetValue(CComVariant(field), value), S_OK);
    }
    // Whether any field of the record is marked as changed since it was read or written.
    static bool AnyModified(CRecordBuffer* record) {
        LONG count = 0;
        EXPECT_EQ(record->get_FieldCount(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            short modified = 0;
            EXPECT_EQ(record->get_ModifiedFlag(CComVariant(i), &modified), S_OK);
            if (modified != 0)
                return true;
        }
        return false;
    }
    static std::string Original(CRecordBuffer* record, const char16_t* field) {
        CComVariant value;
        EXPECT_EQ(record->get_Value(CComVariant(field), &value), S_OK);
        return SUCCEEDED(value.ChangeType(VT_BSTR)) ? CComBSTR(value.bstrVal).ToAnsi() : "(none)";
    }

    KernelRights m_rights{m_session->GetKernelRightsCounter()};
    _ConnectionPtr m_other;
    CComPtr<CVantrelFolder> m_docs;
};

INSTANTIATE_TEST_SUITE_P(Personalities, RecordWriteSaves, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(RecordWriteSaves, ABufferSavedTwiceWithoutAnotherWriterSucceedsBothTimes) {
    struct Case {
        const char* name;
        std::function<void(CRecordBuffer*)> second; // the change before the second save
        const char* row;                            // counts the row as the second save leaves it
    };
    const Case kCases[] = {
        {"nothing changed since", [](CRecordBuffer*) {},
         "SELECT COUNT(*) FROM DOCS WHERE NAME='first' AND PRICE=2"},
        {"the same field again", [](CRecordBuffer* r) { Set(r, u"NAME", CComVariant(u"second")); },
         "SELECT COUNT(*) FROM DOCS WHERE NAME='second' AND PRICE=2"},
        {"another field", [](CRecordBuffer* r) { Set(r, u"PRICE", CComVariant(u"7.5")); },
         "SELECT COUNT(*) FROM DOCS WHERE NAME='first' AND PRICE=7.5"},
        {"every field again",
         [](CRecordBuffer* r) {
             Set(r, u"NAME", CComVariant(u"read"));
             Set(r, u"PRICE", CComVariant(u"1"));
             Set(r, u"CREATED", CComVariant(u"20090114"));
         },
         "SELECT COUNT(*) FROM DOCS WHERE NAME='read' AND PRICE=1"},
    };
    int key = 10;
    for (const Case& c : kCases) {
        const std::string id = std::to_string(++key);
        Other("INSERT INTO DOCS (QELKEY, NAME, PRICE) VALUES (" + id + ", 'read', 1)");
        CComPtr<CRecordBuffer> record = ReadRecord(id);
        Set(record, u"NAME", CComVariant(u"first"));
        Set(record, u"PRICE", CComVariant(u"2"));
        Set(record, u"CREATED", CComVariant(u"20100201"));
        ASSERT_EQ(record->Update(), 0) << c.name;
        EXPECT_FALSE(AnyModified(record)) << c.name;
        EXPECT_EQ(Original(record, u"NAME"), "first") << c.name;
        c.second(record);
        EXPECT_EQ(record->Update(), 0) << c.name;
        EXPECT_EQ(Single(std::string(c.row) + " AND QELKEY=" + id), "1") << c.name;
        // And a third time, after the second.
        Set(record, u"NAME", CComVariant(u"third"));
        EXPECT_EQ(record->Update(), 0) << c.name;
        EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=" + id), "third") << c.name;
    }
}

TEST_P(RecordWriteSaves, AnInsertedBufferSavesAgain) {
    CComPtr<CRecordBuffer> record = testsupport::NewRecord(m_docs);
    Set(record, u"NAME", CComVariant(u"new"));
    Set(record, u"PRICE", CComVariant(u"3"));
    ASSERT_EQ(record->Insert(), 0);
    EXPECT_FALSE(AnyModified(record));
    Set(record, u"NAME", CComVariant(u"renamed"));
    EXPECT_EQ(record->Update(), 0);
    Set(record, u"NAME", CComVariant(u"renamed again"));
    EXPECT_EQ(record->Update(), 0);
    EXPECT_EQ(Single("SELECT NAME FROM DOCS"), "renamed again");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS"), "1");
}

TEST_P(RecordWriteSaves, AChangeByAnotherClientBetweenTheSavesIsStillALostUpdate) {
    Other("INSERT INTO DOCS (QELKEY, NAME, PRICE) VALUES (5, 'read', 1)");
    CComPtr<CRecordBuffer> record = ReadRecord("5");
    Set(record, u"NAME", CComVariant(u"first"));
    ASSERT_EQ(record->Update(), 0);
    Other("UPDATE DOCS SET NAME = 'theirs' WHERE QELKEY = 5");
    Set(record, u"NAME", CComVariant(u"mine"));
    EXPECT_EQ(record->Update(), kLostUpdate);
    EXPECT_EQ(Single("SELECT NAME FROM DOCS WHERE QELKEY=5"), "theirs");

    // The refused save leaves the record as it was: its change is still to be written.
    short modified = 0;
    EXPECT_EQ(record->get_ModifiedFlag(CComVariant(u"NAME"), &modified), S_OK);
    EXPECT_EQ(modified, -1);
    EXPECT_EQ(Original(record, u"NAME"), "first");

    // The same after an insert: the row written is what another client's change is told from.
    CComPtr<CRecordBuffer> inserted = testsupport::NewRecord(m_docs);
    Set(inserted, u"NAME", CComVariant(u"inserted"));
    ASSERT_EQ(inserted->Insert(), 0);
    Other("UPDATE DOCS SET NAME = 'theirs too' WHERE NAME = 'inserted'");
    Set(inserted, u"NAME", CComVariant(u"mine too"));
    EXPECT_EQ(inserted->Update(), kLostUpdate);
    EXPECT_EQ(Single("SELECT COUNT(*) FROM DOCS WHERE NAME = 'theirs too'"), "1");
}

} // namespace
