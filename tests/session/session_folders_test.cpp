#include "session/vantrel_user.h"

#include "database/session_on_database.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/connection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbtest::LinesWithCode;

class SessionFoldersTest : public dbtest::SessionOnDatabase {
protected:
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_connection = OpenOther();
        Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    }

    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    _ConnectionPtr m_connection;
};

TEST_F(SessionFoldersTest, FoldersAreMadeOnceAndKeptByTheirUpperCasedName) {
    CVantrelFolder* folder = m_session->GetFolderByName("docs");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsReady());
    EXPECT_EQ(folder->GetNameRef().ToAnsi(), "DOCS");
    EXPECT_EQ(m_session->GetFolderByName("DOCS"), folder);
}

TEST_F(SessionFoldersTest, AFolderThatCannotBeMadeIsRefusedAndNotKept) {
    EXPECT_EQ(m_session->GetFolderByName("NO_SUCH_TABLE"), nullptr);
    // Made later, the table is found: a refusal is not remembered.
    Run("CREATE TABLE NO_SUCH_TABLE (QELKEY numeric(18,5) NOT NULL PRIMARY KEY)");
    EXPECT_NE(m_session->GetFolderByName("no_such_table"), nullptr);
}

TEST_F(SessionFoldersTest, ViewsThatReachThemselvesDoNotOpenFoldersWithoutEnd) {
    Run("CREATE VIEW V_A AS SELECT d.QELKEY FROM DOCS d");
    Run("CREATE VIEW V_B AS SELECT a.QELKEY FROM V_A a");
    Run("DROP VIEW V_A");
    Run("CREATE VIEW V_A AS SELECT b.QELKEY FROM V_B b");
    m_session->GetFolderByName("V_A");
    EXPECT_GE(LinesWithCode("errlog.err", 2141), 1);
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("Folder V_A is opened again while it is being made; check its views"),
              std::string::npos);
}

TEST_F(SessionFoldersTest, TheSessionsEndReleasesItsFoldersWhileHeldOnesSurvive) {
    Run("CREATE TABLE NOTES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY)");
    Run("CREATE TABLE PARTS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY)");
    CComPtr<IVantrelFolder> held[3];
    ULONG before[3] = {};
    const char* kNames[] = {"DOCS", "NOTES", "PARTS"};
    for (int i = 0; i < 3; ++i) {
        CVantrelFolder* folder = m_session->GetFolderByName(kNames[i]);
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(folder->QueryInterface(IID_IVantrelFolder, reinterpret_cast<void**>(&held[i])),
                  S_OK);
        before[i] = held[i]->AddRef() - 1;
        held[i]->Release();
    }

    m_session.Release();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held[i]->AddRef() - 1, before[i] - 1) << "the session's reference is gone";
        held[i]->Release();
    }
    EXPECT_EQ(CVantrelFolder::FromInterface(held[1])->GetNameRef().ToAnsi(), "NOTES");
    EXPECT_EQ(LinesWithCode("errlog.err", 2128), 0);
}

} // namespace
