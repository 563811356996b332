// The index of the users' upper-cased ids on both personalities: the login's look-ups by
// UPPER(USERID), as each personality hands them to SQLite, are served by it, and find an id
// with letters beyond ASCII whichever case the login name has.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_run.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

using namespace platform::dbserver;

class UserIndexesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        tools::DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = GetParam();
        m_setup = tools::CreateDatabase(setup);
        m_connection = std::make_unique<ServerConnection>(RequestFor(m_setup));
        StatementRun(*m_connection,
                     "INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (7001, 'STAFF')", {});
        // Rows enough that a scan of the table would not be the cheaper plan.
        for (int i = 0; i < 50; ++i)
            StatementRun(*m_connection,
                         "INSERT INTO VTL_USER (QELKEY, USERID, ACTIVE_GROUP) VALUES (" +
                             std::to_string(8000 + i) + ", 'user" + std::to_string(i) + "', 7001)",
                         {});
        StatementRun(*m_connection,
                     "INSERT INTO VTL_USER (QELKEY, USERID, ACTIVE_GROUP) VALUES (7002, "
                     "'jürgen', 7001)",
                     {});
        StatementRun(*m_connection,
                     "INSERT INTO XREF_USER (QELKEY, PARENT_QELKEY, CHILD_QELKEY) VALUES (7003, "
                     "7002, 7001)",
                     {});
    }

    // A connection of the system's login to the database made, in the personality of the test.
    static ConnectRequest RequestFor(const tools::DatabaseSetupResult& made) {
        ConnectRequest request;
        request.provider = GetParam() ? "OraOLEDB.Oracle" : "SQLOLEDB";
        request.data_source = made.database_file;
        request.login = made.login;
        request.password = made.password;
        return request;
    }

    // The plan of a statement text as the personality hands it to SQLite.
    std::string Plan(const std::string& text) const {
        const std::string sql = "EXPLAIN QUERY PLAN " +
                                m_connection->personality().TranslateFor(*m_connection, text).sql;
        sqlite3_stmt* plan = nullptr;
        std::string steps;
        if (sqlite3_prepare_v2(m_connection->handle(), sql.c_str(), -1, &plan, nullptr) !=
            SQLITE_OK)
            steps = std::string("cannot prepare: ") + sqlite3_errmsg(m_connection->handle());
        while (plan && sqlite3_step(plan) == SQLITE_ROW)
            steps +=
                reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("\n");
        sqlite3_finalize(plan);
        return steps;
    }

    // The first column of the text's first row, "(none)" without a row.
    std::string First(const std::string& text) const {
        StatementRun run(*m_connection, text, {});
        if (!run.has_row())
            return "(none)";
        const unsigned char* value = sqlite3_column_text(run.statement(), 0);
        return value ? reinterpret_cast<const char*>(value) : "(null)";
    }

    testsupport::TempDir m_dir;
    tools::DatabaseSetupResult m_setup;
    std::unique_ptr<ServerConnection> m_connection;
};

TEST_P(UserIndexesTest, TheLoginsLookUpsByTheUpperCasedIdUseTheIndexAndFindTheUser) {
    struct Case {
        const char* text; // with the login name in the case a user typed it
        const char* want; // the first column of the row found
    };
    const Case kCases[] = {
        // The password check, the user's row, the memberships and the user administration's
        // folder.
        {"SELECT USERID, PASSWORD FROM VTL_USER WHERE UPPER(USERID)=UPPER('JÜRGEN')", "jürgen"},
        {"SELECT * FROM VIEW_USER WHERE UPPER(USERID)=UPPER('Jürgen')", "7002"},
        {"SELECT VTL_USER.USERID,USER_GROUP.GROUPID FROM VTL_USER,USER_GROUP,XREF_USER WHERE "
         "XREF_USER.CHILD_QELKEY = USER_GROUP.QELKEY AND XREF_USER.PARENT_QELKEY = "
         "VTL_USER.QELKEY AND UPPER(VTL_USER.USERID) = UPPER('jÜrgen')",
         "jürgen"},
        {"SELECT QELKEY FROM VIEW_USER WHERE\t UPPER(USERID)=UPPER('JÜRGEN') ", "7002"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(Plan(c.text).find("USING INDEX VTL_USER_USERID_UPPER"), std::string::npos)
            << Plan(c.text);
        EXPECT_EQ(First(c.text), c.want);
    }
}

TEST_P(UserIndexesTest, AUserTheSetUpWritesIsFoundThroughTheIndex) {
    // The set-up writes its rows through a handle of its own: the index keys it computes must be
    // the server's, or an id beyond ASCII would be missed by the look-up the index serves.
    tools::DatabaseSetup setup;
    setup.folder = m_dir.file("second");
    setup.oracle = GetParam();
    setup.demo_user = "jürgen";
    const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
    ServerConnection connection(RequestFor(made));
    StatementRun run(connection, "SELECT USERID FROM VTL_USER WHERE UPPER(USERID)=UPPER('JÜRGEN')",
                     {});
    ASSERT_TRUE(run.has_row());
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(run.statement(), 0)), "jürgen");
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(connection.handle(), "PRAGMA integrity_check", -1, &check, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
}

INSTANTIATE_TEST_SUITE_P(Personalities, UserIndexesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
