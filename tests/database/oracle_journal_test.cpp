#include "database/oracle_connection.h"

#include "base/ini_file.h"
#include "database/connection_factory.h"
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
class OracleJournalTest : public dbtest::SessionOnDatabase {
protected:
    OracleJournalTest() : SessionOnDatabase(true) {}
    void SetUp() override {
        SessionOnDatabase::SetUp();
        m_entry = DefaultEntryWithLogin();
        ASSERT_NE(dynamic_cast<COracleConnection*>(m_entry), nullptr);
        m_handle = std::make_unique<CVantrelConnection>(&m_session, "QELDefaultConnection");
        ASSERT_TRUE(m_handle->Reconnect());
        m_entry->CheckSystemObjects(&m_session, m_handle->GetADOConnection());
        ASSERT_EQ(m_entry->GetDMLObjectsFlag(), 1);

        m_writer.SetUserInteraction(m_client);
        m_writer.SetIniFile(std::make_unique<IniFile>(m_db.setup().ini_file.c_str(), 1));
        m_writer.GetDatabaseAccessItem().SetIniFile(m_writer.GetIniFile());
        auto entry = CConnectionFactory::GetInstance().CreateConnection(
            &m_writer, database::kDefaultConnectionName);
        ASSERT_NE(entry, nullptr);
        entry->ReadConnectString(&m_writer);
        entry->ReadDBUserFromIni(&m_writer);
        ASSERT_TRUE(m_writer.GetConnectionHandles().AddConnection(
            std::move(entry), database::kDefaultConnectionName));
        m_writerHandle = std::make_unique<CVantrelConnection>(&m_writer, "QELDefaultConnection");
        ASSERT_TRUE(m_writerHandle->Reconnect());
    }

    CConnectionBase* m_entry = nullptr;
    std::unique_ptr<CVantrelConnection> m_handle;
    CVANTRELUser m_writer;
    std::unique_ptr<CVantrelConnection> m_writerHandle;
};

TEST_F(OracleJournalTest, ChangesOfAnotherSessionArriveInIdOrderAndOnlyOnce) {
    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("BEFORE"), 2, B("1.00000")), S_OK);
    ASSERT_EQ(m_handle->DBDataSyncGetLastID(), S_OK);
    const int start = m_entry->GetLastJournalID();
    EXPECT_GT(start, 0);

    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("DOCUMENTS"), 2, B("1001.00000")), S_OK);
    ASSERT_EQ(m_writerHandle->WriteDMLLog(B("DOCUMENTS"), 3, B("K'7")), S_OK);
    ASSERT_EQ(m_writer.ResetFolder("PARTS", false), 0);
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
    const auto got = m_session.GetReceivedDataChanges();
    ASSERT_EQ(got.size(), std::size(kWant));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].baseTable, kWant[i].baseTable);
        EXPECT_EQ(got[i].action, kWant[i].action);
        EXPECT_EQ(got[i].key, kWant[i].key);
    }
    EXPECT_EQ(m_entry->GetLastJournalID(), start + 4) << "the journal's numbers follow each other";

    EXPECT_EQ(m_handle->SyncAllConnections(), S_OK);
    EXPECT_EQ(m_session.GetReceivedDataChanges().size(), got.size()) << "each row once";
}

} // namespace
