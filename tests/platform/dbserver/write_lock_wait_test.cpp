#include "server_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace servertest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSpid = 53;
constexpr int kLockTimeout = 1222;

// Work of a client that reads before it writes the row of the id: a staged list run by the
// procedure (which reads DML_TEMP first), directly or through a statement text, or a statement
// text of a read and a write.
enum class Work { Procedure, ProcedureInText, SeveralStatements };

struct Case {
    const char* name;
    Work work;
};

constexpr Case kCases[] = {{"procedure", Work::Procedure},
                           {"procedure in a statement text", Work::ProcedureInText},
                           {"text of several statements", Work::SeveralStatements}};

class WriteLockWaitTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_holder = Open();
        Run(*m_holder, "CREATE TABLE T (ID INT PRIMARY KEY)");
    }

    // A new client (whose first list is staged in the shared DML_TEMP) with the busy timeout,
    // which stages what the case writes while no one holds the lock; then the other connection
    // takes the write lock and holds it.
    void Prepare(const Case& c, int id, int busyTimeout) {
        m_client = Open();
        m_client->SetBusyTimeout(busyTimeout);
        if (c.work != Work::SeveralStatements)
            Run(*m_client, "insert into DML_TEMP values ('INSERT INTO T (ID) VALUES (" +
                               std::to_string(id) + ");'," + std::to_string(kSpid) +
                               ",'INSERT','T','ID=" + std::to_string(id) + "');");
        m_holder->BeginTransaction();
        Run(*m_holder, "INSERT INTO T (ID) VALUES (" + std::to_string(-id) + ")");
    }

    // Runs the case's work; 0, or the native number of its failure.
    int Write(const Case& c, int id) {
        try {
            switch (c.work) {
            case Work::Procedure: {
                std::vector<SqlValue> values{SqlValue::Int(kSpid), SqlValue::Text("INSERT")};
                m_client->CallProcedure(m_client->FindProcedure("qel_dml_exec"), values);
                return std::stoi(values[2].AsText());
            }
            case Work::ProcedureInText:
                return std::stoi(Single(*m_client, "qel_dml_exec 53, 'INSERT'"));
            case Work::SeveralStatements:
                Run(*m_client, "SELECT COUNT(*) FROM T; INSERT INTO T (ID) VALUES (" +
                                   std::to_string(id) + ")");
                return 0;
            }
        } catch (const ServerError& error) {
            return error.native();
        }
        return -1;
    }

    std::string Written(int id) {
        return Single(*m_client, "SELECT COUNT(*) FROM T WHERE ID = " + std::to_string(id));
    }

    std::unique_ptr<ServerConnection> m_holder;
    std::unique_ptr<ServerConnection> m_client;
};

TEST_F(WriteLockWaitTest, AWriterThatReadsFirstWaitsForTheLockAndThenSucceeds) {
    int id = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Prepare(c, ++id, 30000);
        const Clock::time_point start = Clock::now();
        std::thread release([this] {
            std::this_thread::sleep_for(milliseconds(300));
            m_holder->CommitTransaction();
        });
        const int result = Write(c, id);
        const Clock::duration waited = Clock::now() - start;
        release.join();
        EXPECT_EQ(result, 0);
        EXPECT_GE(waited, milliseconds(300)) << "the write waited for the other's commit";
        EXPECT_EQ(Written(id), "1");
    }
}

TEST_F(WriteLockWaitTest, TheLockTimeoutIsAnsweredOnlyWhenTheBusyTimeoutHasPassed) {
    int id = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Prepare(c, ++id, 200);
        const Clock::time_point start = Clock::now();
        const int result = Write(c, id);
        const Clock::duration waited = Clock::now() - start;
        m_holder->CommitTransaction();
        EXPECT_EQ(result, kLockTimeout);
        EXPECT_GE(waited, milliseconds(200));
        EXPECT_EQ(Written(id), "0");
    }
}

} // namespace
