/*
 * Follows changes from one session to another through the journal table. The writer session adds
 * rows through its own handle, the test's session marks its position with DBDataSyncGetLastID, and
 * SyncAllConnections then hands over whatever came after that mark and moves it forward. The mark
 * has to be taken before the writes under test, or older rows would be handed over too.
 */
#include "database/oracle_connection.h"

#include "database/data_sync_trace.h"
#include "database/vantrel_connection.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::B;

// Two sessions on one Oracle database: the test's session reads the change journal that the
// writer session fills.
class OracleJournalTest : public dbtest::ConnectedSession {
protected:
    OracleJournalTest() : ConnectedSession(true) {}
    void SetUp() override {
        ConnectedSession::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(dynamic_cast<COracleConnection*>(m_entry), nullptr);
        m_entry->CheckSystemObjects(m_session.p, m_handle->GetADOConnection());
        ASSERT_EQ(m_entry->GetDMLObjectsFlag(), 1);
        // The session traces the changes it is handed.
        m_session->GetEnvironment().put("_DB_TRACE_=4096");

        ASSERT_NE(LoginEntry(*m_writer), nullptr);
        m_writerHandle = std::make_unique<CVantrelConnection>(m_writer.p, "QELDefaultConnection");
        ASSERT_TRUE(m_writerHandle->Reconnect());
    }

    // Declared before the handle, which is built on its raw pointer: members are destroyed in
    // reverse order, so the handle goes first.
    CComPtr<CVANTRELUser> m_writer = CVANTRELUser::Create();
    std::unique_ptr<CVantrelConnection> m_writerHandle;
};

TEST_F(OracleJournalTest, ChangesOfAnotherSessionArriveInIdOrderAndOnlyOnce) {
    // This row lies before the mark and must not be among the changes handed over.
    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("BEFORE"), 2, B("1.00000")), S_OK);
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    const int start = m_entry->GetLastJournalID();
    EXPECT_GT(start, 0);

    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("DOCUMENTS"), 2, B("1001.00000")), S_OK);
    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("DOCUMENTS"), 3, B("K'7")), S_OK);
    // A folder reset is journaled too, as action 4 with a single blank for its key.
    ASSERT_EQ(m_writer->ResetFolder("PARTS", false), 0);
    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("DOCUMENTS"), 1, B("1001.00000")), S_OK);

    EXPECT_EQ(m_handle->SyncAllConnections(), S_OK);
    struct Change {
        const char* baseTable;
        int action;
        const char* key;
    };
    const Change kWant[] = {{"DOCUMENTS", 2, "1001.00000"},
                            {"DOCUMENTS", 3, "K'7"},
                            {"PARTS", 4, " "},
                            {"DOCUMENTS", 1, "1001.00000"}};
    const auto got = dbtest::HandedChanges();
    ASSERT_EQ(got.size(), std::size(kWant));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].baseTable, kWant[i].baseTable);
        EXPECT_EQ(got[i].action, kWant[i].action);
        EXPECT_EQ(got[i].key, kWant[i].key);
    }
    // Four rows were written after the mark, so a start of 10 would end at 14.
    EXPECT_EQ(m_entry->GetLastJournalID(), start + 4) << "the journal's numbers follow each other";

    EXPECT_EQ(m_handle->SyncAllConnections(), S_OK);
    EXPECT_EQ(dbtest::HandedChanges().size(), got.size()) << "each row once";
}

} // namespace
