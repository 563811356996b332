// The session's named selections and named record buffers over its life: both registries are
// the session's own, and a session that ends while they are filled (a named selection whose
// reader still reads, named records with records set aside and a client view) gives everything
// back.
#include "dataobjects/named_record_buffer.h"
#include "dataobjects/named_selection.h"
#include "dataobjects/read_rec_settings.h"
#include "session/views_on_database.h"
#include "support/client_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SessionNamedObjects : public viewtest::ViewsOnDatabase {
protected:
    void TearDown() override {
        // The readers' settings are the process's: back to those of a login without settings.
        dataobjects::SetSelectionReadSettings(100000, 2000, 0);
        ViewsOnDatabase::TearDown();
    }
};

TEST_F(SessionNamedObjects, EachSessionHasItsOwnRegistries) {
    CComPtr<CVANTRELUser> first = CVANTRELUser::Create();
    CComPtr<CVANTRELUser> second = CVANTRELUser::Create();
    ISession& session = *first;
    EXPECT_EQ(session.GetNamedSelectionRegistry(), first->GetNamedSelections());
    EXPECT_EQ(session.GetNamedSelections(), first->GetNamedSelections());
    EXPECT_NE(first->GetNamedSelections(), second->GetNamedSelections());
    EXPECT_NE(first->GetNamedRecordBuffers(), second->GetNamedRecordBuffers());
}

TEST_F(SessionNamedObjects, ASessionEndsWithFilledRegistries) {
    Run("CREATE TABLE MANY_ROWS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    _ConnectionPtr admin = Admin();
    admin->BeginTrans();
    for (int key = 1; key <= 200; ++key)
        admin->Execute(logintest::B("INSERT INTO MANY_ROWS (QELKEY, NAME) VALUES (" +
                                    std::to_string(key) + ", 'row')"),
                       nullptr, adCmdText | adExecuteNoRecords);
    admin->CommitTrans();
    testsupport::ClientView view("Documents", nullptr, nullptr);
    {
        CComPtr<CVANTRELUser> session = LoggedIn();
        // A reader that reads two rows a block and pauses before each row.
        dataobjects::SetSelectionReadSettings(-1, 2, 20);
        CVantrelFolder* rows = session->GetFolderByName("MANY_ROWS");
        CVantrelFolder* documents = session->GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(documents, nullptr);
        NamedSelection& selections = *session->GetNamedSelections();
        ASSERT_EQ(selections.Selection_Create(rows, "Reading"), 0);
        CComPtr<IVantrelSelection> reading;
        ASSERT_EQ(rows->CreateSelection(&reading), S_OK);
        ASSERT_EQ(reading->DoUpdate(), S_OK);
        ASSERT_EQ(selections.Push("Reading", reading), 0);
        ASSERT_EQ(selections.Selection_Create(documents, "Documents"), 0);

        NamedRecordBuffer& records = *session->GetNamedRecordBuffers();
        ASSERT_EQ(records.RecordBuffer_Create(documents, "Kept"), 0);
        CComPtr<IRecordBuffer> other;
        ASSERT_EQ(documents->CreateBuffer(&other), S_OK);
        ASSERT_EQ(records.Push("Kept", other), 0);
        ASSERT_EQ(records.SetView("Kept", &view), 0);
        CComBSTR name;
        ASSERT_EQ(session->CopyToNamedRecord(other, &name), S_OK);
        EXPECT_EQ(view.References(), 1);
    }
    EXPECT_EQ(view.References(), 0) << "the ended session gave the view back";
}

} // namespace
