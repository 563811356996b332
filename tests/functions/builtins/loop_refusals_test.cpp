// The relation loop over records whose write the server refuses at one of them (a trigger stands
// for it), on both personalities: the walk goes on over every record and the loop answers the
// refusal, not the last call's 0; a shell line ends after such a loop.
#include "lock_funcs_support.h"

#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/refusing_trigger.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

class LoopRefusals : public locktest::LockFuncsOnDatabase {
protected:
    void SetUp() override {
        LockFuncsOnDatabase::SetUp();
        m_session = SessionAs("demo", "GL");
        ASSERT_NE(m_session.p, nullptr);
        std::remove("errlog.err");
    }
    void TearDown() override {
        m_session.Release();
        LockFuncsOnDatabase::TearDown();
    }
    std::string Query(const std::string& statement) {
        return testsupport::QueryRows(Admin(), statement);
    }

    CComPtr<CVANTRELUser> m_session;
};

INSTANTIATE_TEST_SUITE_P(Personalities, LoopRefusals, testing::Bool(), locktest::PersonalityName);

TEST_P(LoopRefusals, ALoopAnswersARefusedCallAndStillWalksEveryRecord) {
    struct Case {
        const char* name;
        const char* refused; // the trigger's head; it refuses the write of document 2 (and stays)
        const char* call;    // the function and its argument called for each document
        const char* left;    // the documents' titles afterwards, by key
    } const kCases[] = {
        {"update", "BEFORE UPDATE ON DEMO_DOCUMENT WHEN OLD.QELKEY = 2", "___ChangeField TITLE=x",
         "x;b;x;x"},
        {"delete", "BEFORE DELETE ON DEMO_DOCUMENT WHEN OLD.QELKEY = 2", "___DeleteRecord 2", "b"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Run("DELETE FROM DEMO_DOCUMENT");
        for (int key = 1; key <= 4; ++key)
            Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, OWNER, RIGHTS) VALUES (" +
                std::to_string(key) + ", 'b', 'D.DOC', 'demo', " +
                std::to_string(locktest::kUnlocked) + ")");
        ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file,
                                                   "refuse_" + std::to_string(n++), c.refused),
                  SQLITE_OK);
        const std::string argument =
            std::string("db=DEMO_DOCUMENT \"QELKEY IN (1, 2, 3, 4)\" ") + c.call;
        EXPECT_NE(
            m_session->CallInternalFunction(nullptr, "___ForAllRela", argument.c_str(), nullptr),
            0);
        EXPECT_EQ(Query("SELECT TITLE FROM DEMO_DOCUMENT ORDER BY QELKEY"), c.left);
    }
}

TEST_P(LoopRefusals, AShellLineEndsAfterALoopWhoseWriteTheServerRefused) {
    for (int key = 1; key <= 2; ++key)
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, OWNER, RIGHTS) VALUES (" +
            std::to_string(key) + ", 'b', 'D.DOC', 'demo', " + std::to_string(locktest::kUnlocked) +
            ")");
    ASSERT_EQ(
        testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_first",
                                         "BEFORE UPDATE ON DEMO_DOCUMENT WHEN OLD.QELKEY = 1"),
        SQLITE_OK);
    EXPECT_NE(m_session->CallInternalFunction(
                  nullptr, "___ShellnoSubst",
                  "___ForAllRela(db=DEMO_DOCUMENT \"QELKEY IN (1, 2)\" ___ChangeField TITLE=x); "
                  "___ErrLog after-rela",
                  nullptr),
              0);
    EXPECT_EQ(Query("SELECT TITLE FROM DEMO_DOCUMENT ORDER BY QELKEY"), "b;x");
    EXPECT_EQ(testsupport::LogMessages(3560).size(), 1u);
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find("after-rela"), std::string::npos);
}

} // namespace
