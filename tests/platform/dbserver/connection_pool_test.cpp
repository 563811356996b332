#include "platform/dbserver/connection_pool.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/session_ids.h"
#include "server_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace servertest;

class ConnectionPoolTest : public ServerTest {
protected:
    std::string File() const { return m_dir.file("srv/SALES.db"); }
    size_t Sessions() const { return LiveSessions(File()).size(); }
};

TEST_F(ConnectionPoolTest, AReleasedConnectionIsReusedWithANewSession) {
    sqlite3* handle = nullptr;
    {
        const std::shared_ptr<ServerConnection> first = OpenServerConnection(Request());
        handle = first->handle();
        Run(*first, "CREATE TABLE T (N INT)");
        EXPECT_EQ(Sessions(), 1u);
    }
    EXPECT_EQ(Sessions(), 0u) << "an idle connection has no server session";
    const std::shared_ptr<ServerConnection> again = OpenServerConnection(Request());
    EXPECT_EQ(again->handle(), handle);
    EXPECT_EQ(Sessions(), 1u);
    EXPECT_EQ(Single(*again, "SELECT @@SPID"), std::to_string(LiveSessions(File())[0].spid));
    // Two at once: the second is a connection of its own.
    const std::shared_ptr<ServerConnection> second = OpenServerConnection(Request());
    EXPECT_NE(second->handle(), handle);
    EXPECT_EQ(Sessions(), 2u);
}

TEST_F(ConnectionPoolTest, AnIdleConnectionKeepsItsSessionIdUnlisted) {
    int idle_spid = 0;
    {
        const std::shared_ptr<ServerConnection> first = OpenServerConnection(Request());
        idle_spid = first->spid();
    }
    // While the first waits idle, its session is not listed and its id is no other's.
    ServerConnection other(Request());
    EXPECT_NE(other.spid(), idle_spid);
    EXPECT_EQ(Sessions(), 1u);
    ConnectRequest named = Request();
    named.application_name = "second user";
    const std::shared_ptr<ServerConnection> reused = OpenServerConnection(named);
    EXPECT_EQ(reused->spid(), idle_spid);
    EXPECT_EQ(Single(*reused, "SELECT @@SPID"), std::to_string(idle_spid));
    EXPECT_EQ(Single(*reused, "SELECT program_name FROM master.dbo.sysprocesses WHERE spid = " +
                                  std::to_string(idle_spid)),
              "second user");
    EXPECT_EQ(Sessions(), 2u);
}

// The reuse by the user the connection verified last asks the server's logins nothing; other
// credentials are checked as by a new connection.
TEST_F(ConnectionPoolTest, AReuseWithTheVerifiedCredentialsMakesNoLoginQuery) {
    sqlite3* handle = OpenServerConnection(Request())->handle(); // idle now
    int login_queries = 0;
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* count, void* statement, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql != nullptr && std::string(sql).find("server_logins") != std::string::npos)
                ++*static_cast<int*>(count);
            return 0;
        },
        &login_queries);
    struct Case {
        const char* name;
        const char* password;
        int queries; // after the case
        bool opens;
    };
    const Case kCases[] = {{"the verified password", "Secret-1", 0, true},
                           {"a wrong password", "wrong", 1, false},
                           {"the verified password again", "Secret-1", 1, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        bool opened = true;
        try {
            const std::shared_ptr<ServerConnection> again =
                OpenServerConnection(Request("owner", c.password));
            EXPECT_EQ(again->handle(), handle);
        } catch (const ServerError& error) {
            EXPECT_EQ(error.native(), 18456);
            opened = false;
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(login_queries, c.queries);
    }
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
}

TEST_F(ConnectionPoolTest, EveryOpenChecksThePasswordAgainstTheStoredLogin) {
    OpenServerConnection(Request()); // verified once and idle now
    EXPECT_EQ(FailureOf([&] { OpenServerConnection(Request("owner", "wrong")); }).native(), 18456);
    EXPECT_EQ(FailureOf([&] { ServerConnection{Request("owner", "wrong")}; }).native(), 18456);
    // Another connection changes the password: the old one fails at once, pooled or not.
    SetLoginPassword(Open()->handle(), "owner", "Secret-2");
    struct Case {
        const char* name;
        const char* password;
        bool opens;
    };
    const Case kCases[] = {{"old", "Secret-1", false}, {"new", "Secret-2", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const bool pooled : {true, false}) {
            SCOPED_TRACE(pooled ? "pooled" : "fresh");
            bool opened = true;
            try {
                if (pooled)
                    OpenServerConnection(Request("owner", c.password));
                else
                    ServerConnection connection(Request("owner", c.password));
            } catch (const ServerError&) {
                opened = false;
            }
            EXPECT_EQ(opened, c.opens);
        }
    }
}

TEST_F(ConnectionPoolTest, WhatAUserLeftBehindNeverReachesTheNextUser) {
    {
        const std::shared_ptr<ServerConnection> setup = OpenServerConnection(Request());
        Run(*setup, "CREATE TABLE T (N INT)");
    }
    struct Case {
        const char* name;
        std::function<void(ServerConnection&)> leave;
    };
    const Case kCases[] = {
        {"open transaction",
         [](ServerConnection& c) {
             c.BeginTransaction();
             Run(c, "INSERT INTO T VALUES (1)");
         }},
        {"connection-local table",
         [](ServerConnection& c) { c.ExecuteInternal("CREATE TEMP TABLE LEFT_OVER (N INT)"); }},
        {"SET options",
         [](ServerConnection& c) {
             Run(c, "SET ROWCOUNT 1");
             Run(c, "SET XACT_ABORT ON");
             Run(c, "SET DATEFORMAT dmy");
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.leave(*OpenServerConnection(Request()));
        const std::shared_ptr<ServerConnection> next = OpenServerConnection(Request());
        EXPECT_EQ(next->transaction_level(), 0);
        // The SET options are the server's defaults again, as for a new connection.
        EXPECT_EQ(next->row_count(), 0);
        EXPECT_FALSE(next->xact_abort());
        EXPECT_EQ(next->date_order(), DateOrder::MDY);
        EXPECT_EQ(Single(*next, "SELECT COUNT(*) FROM T"), "0");
        EXPECT_EQ(Single(*next, "SELECT COUNT(*) FROM sqlite_temp_master WHERE name = "
                                "'LEFT_OVER'"),
                  "0");
    }
}

TEST_F(ConnectionPoolTest, ADatabaseMadeAnewAtTheSamePathGetsAConnectionOfItsOwn) {
    {
        const std::shared_ptr<ServerConnection> old = OpenServerConnection(Request());
        Run(*old, "CREATE TABLE ONLY_IN_OLD (N INT)");
    }
    for (const char* suffix : {"", "-wal", "-shm", "-sessions"})
        std::filesystem::remove(File() + suffix);
    CreateServerDatabase(File(), "owner", "Secret-1");
    const std::shared_ptr<ServerConnection> fresh = OpenServerConnection(Request());
    EXPECT_EQ(Single(*fresh, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ONLY_IN_OLD'"), "0");
}

// The rows of the engine's connection-local table, counted by the engine itself: a client's text
// may not name the engine's schema temp.
std::string TempRows(sqlite3* db, const std::string& table) {
    sqlite3_stmt* stmt = nullptr;
    std::string count = "error";
    if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM temp." + table).c_str(), -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = std::to_string(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    return count;
}

TEST_F(ConnectionPoolTest, TheServersOwnTablesAreEmptiedAtEveryReuse) {
    // Each round may add a table of the server's own, fills all of them and gives the
    // connection back; the next user finds every one of them empty.
    const std::vector<std::string> kAdded = {"KEEP_A", "", "KEEP_B", ""};
    std::vector<std::string> tables;
    sqlite3* handle = nullptr;
    for (const std::string& added : kAdded) {
        SCOPED_TRACE("round adding '" + added + "'");
        {
            const std::shared_ptr<ServerConnection> user = OpenServerConnection(Request());
            if (handle) {
                EXPECT_EQ(user->handle(), handle);
            }
            handle = user->handle();
            for (const std::string& table : tables)
                EXPECT_EQ(TempRows(user->handle(), table), "0") << table;
            if (!added.empty()) {
                user->CreateServerTempObject(("CREATE TEMP TABLE " + added + " (N INT)").c_str());
                tables.push_back(added);
            }
            for (const std::string& table : tables)
                user->ExecuteInternal(("INSERT INTO temp." + table + " VALUES (1)").c_str());
        }
    }
    const std::shared_ptr<ServerConnection> last = OpenServerConnection(Request());
    for (const std::string& table : tables)
        EXPECT_EQ(TempRows(last->handle(), table), "0") << table;
}

TEST_F(ConnectionPoolTest, AFileFoundByItsNameInAnotherCaseGivesWayToTheExactName) {
    ConnectRequest lower = Request();
    lower.catalog = "sales";
    {
        const std::shared_ptr<ServerConnection> blind = OpenServerConnection(lower);
        EXPECT_EQ(blind->database_file(), File());
        Run(*blind, "CREATE TABLE ONLY_IN_UPPER (N INT)");
    }
    CreateServerDatabase(m_dir.file("srv/sales.db"), "owner", "Secret-1");
    const std::shared_ptr<ServerConnection> exact = OpenServerConnection(lower);
    EXPECT_EQ(exact->database_file(), m_dir.file("srv/sales.db"));
    EXPECT_EQ(Single(*exact, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ONLY_IN_UPPER'"),
              "0");
}

} // namespace
