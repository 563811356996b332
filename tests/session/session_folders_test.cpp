/*
 * Asks a session for folders by name and checks that it keeps one answer for a name, whether a
 * folder or a refusal, and gives up its references when it ends. A second connection makes the
 * tables and views, so the session meets them as the work of another client. Whether a folder was
 * tried again is read from errlog.err: the tests compare counts of lines with a code before and
 * after a request, because the log grows through the whole test.
 */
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
    // The default entry has to be there before the session can reach the database, and Run works
    // on m_connection, so the table comes after OpenOther.
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        m_connection = OpenOther();
        Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    }

    // The statements used here return no rows, so no recordset is asked for.
    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    _ConnectionPtr m_connection;
};

// The first request uses small letters and the second capitals; the same pointer for both shows
// that the name is upper-cased before the search and not just when the folder is stored.
TEST_F(SessionFoldersTest, FoldersAreMadeOnceAndKeptByTheirUpperCasedName) {
    CVantrelFolder* folder = m_session->GetFolderByName("docs");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsReady());
    EXPECT_EQ(folder->GetNameRef().ToAnsi(), "DOCS");
    EXPECT_EQ(m_session->GetFolderByName("DOCS"), folder);
}

TEST_F(SessionFoldersTest, AFolderThatCannotBeMadeAnswersNullForTheRestOfTheSession) {
    // Two views that reach each other through their base tables: neither gets a key.
    Run("CREATE VIEW V_A AS SELECT d.QELKEY FROM DOCS d");
    // A view can be created only on something that exists, so the circle is closed in steps: V_A
    // on DOCS, V_B on V_A, then V_A dropped and made again on V_B.
    Run("CREATE VIEW V_B AS SELECT a.QELKEY FROM V_A a");
    Run("DROP VIEW V_A");
    Run("CREATE VIEW V_A AS SELECT b.QELKEY FROM V_B b");
    struct Case {
        const char* name;
        const char* again; // the same folder in other letters
        int refused;       // folders refused by the first request (2141 lines)
    } cases[] = {
        {"NO_SUCH_TABLE", "no_such_table", 1},
        {"", "", 1},
        {"V_A", "v_a", 2}, // V_B is refused while V_A is made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before2141 = LinesWithCode("errlog.err", 2141);
        const int before2142 = LinesWithCode("errlog.err", 2142);
        EXPECT_EQ(m_session->GetFolderByName(c.name), nullptr);
        EXPECT_EQ(LinesWithCode("errlog.err", 2141), before2141 + c.refused);
        // Lines with 2141 are counted exactly, one for each refused folder; 2142 may come more
        // than once for a folder, so only its lower bound is checked here and its count must then
        // stand still.
        EXPECT_GE(LinesWithCode("errlog.err", 2142), before2142 + c.refused);
        const int after2142 = LinesWithCode("errlog.err", 2142);
        // No second attempt: nothing more is logged.
        EXPECT_EQ(m_session->GetFolderByName(c.again), nullptr);
        EXPECT_EQ(LinesWithCode("errlog.err", 2141), before2141 + c.refused);
        EXPECT_EQ(LinesWithCode("errlog.err", 2142), after2142);
    }
    // V_B was not asked for by name before; its refusal while V_A was made already counts.
    EXPECT_EQ(m_session->GetFolderByName("V_B"), nullptr);
    // Made later, the table stays refused in this session.
    Run("CREATE TABLE NO_SUCH_TABLE (QELKEY numeric(18,5) NOT NULL PRIMARY KEY)");
    EXPECT_EQ(m_session->GetFolderByName("NO_SUCH_TABLE"), nullptr);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("Folder V_A could not be created"),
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
        // AddRef answers the new count, so one less is the count without this probe, and the
        // Release below undoes it.
        before[i] = held[i]->AddRef() - 1;
        held[i]->Release();
    }

    // Gives up the fixture's reference to the session, which ends it. A folder counted as 2
    // before, for the session and held, must then stand at 1.
    m_session.Release();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held[i]->AddRef() - 1, before[i] - 1) << "the session's reference is gone";
        held[i]->Release();
    }
    // The folder's name is still readable after its session has ended, as the test's own reference
    // keeps the object alive.
    EXPECT_EQ(CVantrelFolder::FromInterface(held[1])->GetNameRef().ToAnsi(), "NOTES");
    EXPECT_EQ(LinesWithCode("errlog.err", 2128), 0);
}

} // namespace
