/*
 * Checks the guard around a record's changes: setting a field, inserting, updating and deleting
 * all need the session's kernel rights, while reading a field and its modified flag does not. The
 * tests take a new record from the DOCS folder, try it with and without a KernelRights guard in
 * scope, then look at return codes, flags, the table's row count, the queue of data syncs and the
 * error log.
 */
#include "base/kernel_rights.h"
#include "dataobjects/folder_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dbtest::LinesWithCode;
using foldertest::FolderOnDatabase;

class RecordWrite : public FolderOnDatabase {
protected:
    // Counts over the connection itself, not through a record. The result is read from lVal
    // without conversion, so the count must arrive as a 32-bit integer.
    int RowCount() {
        _RecordsetPtr rows =
            m_connection->Execute(CComBSTR(u"SELECT COUNT(*) FROM DOCS"), nullptr, adCmdText);
        return CComVariant(rows->GetFields()->GetItem(CComVariant(LONG(0)))->GetValue()).lVal;
    }
};

TEST_F(RecordWrite, FieldsAreWrittenOnlyInKernelRightsMode) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    const CComVariant name(u"NAME");
    EXPECT_EQ(record->SetValue(name, CComVariant(u"refused")), E_ACCESSDENIED);
    CComVariant value;
    ASSERT_EQ(record->GetValue(name, &value), S_OK);
    EXPECT_NE(value.vt, VT_BSTR) << "a refused write leaves the field as it was";
    // Starts at -1, the value for modified, so that the 0 expected below must come from the call.
    short modified = -1;
    ASSERT_EQ(record->get_ModifiedFlag(name, &modified), S_OK);
    EXPECT_EQ(modified, 0);

    {
        KernelRights outer(m_session->GetKernelRightsCounter());
        { KernelRights inner(m_session->GetKernelRightsCounter()); }
        // The inner guard has already ended here; the rights last until the outer one ends too.
        EXPECT_TRUE(m_session->HasKernelRights()) << "guards nest";
        EXPECT_EQ(record->SetValue(name, CComVariant(u"granted")), S_OK);
        // With the rights held, an unknown field fails as E_FAIL, not as E_ACCESSDENIED.
        EXPECT_EQ(record->SetValue(CComVariant(u"NO_SUCH_FIELD"), CComVariant(u"x")), E_FAIL);
    }
    EXPECT_FALSE(m_session->HasKernelRights());
    ASSERT_EQ(record->GetValue(name, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(value.bstrVal), u"granted");
    ASSERT_EQ(record->get_ModifiedFlag(name, &modified), S_OK);
    EXPECT_EQ(modified, -1);
    EXPECT_EQ(record->SetValue(name, CComVariant(u"refused again")), E_ACCESSDENIED);
}

TEST_F(RecordWrite, WritesOutsideKernelRightsModeAreRefusedBeforeTheDatabase) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"QELKEY", CComVariant(1.0));
    Put(record, u"NAME", CComVariant(u"x"));
    EXPECT_EQ(record->Insert(), E_ACCESSDENIED);
    EXPECT_EQ(record->Update(), E_ACCESSDENIED);
    EXPECT_EQ(record->Delete(), E_ACCESSDENIED);
    EXPECT_EQ(RowCount(), 0);
    // A refused Insert must leave the record new, as no row was stored for it.
    EXPECT_TRUE(record->IsNew());
    EXPECT_TRUE(m_session->GetQueuedDBDataSync().empty());
}

TEST_F(RecordWrite, AFailedStatementGenerationIsMappedAndWritesNothing) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    // Held to the end of the test, so that Update gets past the rights check and fails on the
    // value instead.
    KernelRights rights(m_session->GetKernelRightsCounter());
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"QELKEY", CComVariant(1.0));
    Put(record, u"PRICE", CComVariant(u"123456789012"));
    EXPECT_EQ(record->Update(), -1);
    EXPECT_EQ(LinesWithCode("dw_error.err", 2127), 1) << "the unknown failure is logged";
    EXPECT_NE(
        testsupport::ReadFile("dw_error.err").find("Unspecified Error; Native-Code=-2147352566"),
        std::string::npos);
    EXPECT_TRUE(m_session->GetQueuedDBDataSync().empty());

    // A record without changes has nothing to write: success without the database.
    CComPtr<CRecordBuffer> unchanged = NewRecord(folder);
    EXPECT_EQ(unchanged->Update(), 0);
    // The count covers the whole log: still 1 means that the second Update added no line.
    EXPECT_EQ(LinesWithCode("dw_error.err", 2127), 1);
}

} // namespace
