#pragma once
// Test support of the job-server tests: the demo user logged in (in the job-server role) on a
// database that the set-up tool made with its demo configuration (an Oracle one when asked), jobs
// written straight into the job table, their rows as another client sees them, the job server's
// status lines, and polls of a job-server task.

#include "jobs/interval_task_jobserver.h"
#include "platform/os/job_clock.h"
#include "session/login_on_database.h"
#include "support/query_rows.h"
#include "support/shipped_texts_here.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace jobtest {

using logintest::B;

// A job row; unset texts are NULL.
struct Job {
    std::string ident;
    int priority = 1;
    std::optional<std::string> doCommand{};
    std::optional<std::string> condition{};
    std::optional<std::string> pre{};
    std::optional<std::string> post{};
    std::optional<std::string> onOk{};
    std::optional<std::string> onError{};
    std::optional<std::string> timeout = "1";
    std::optional<std::string> elementFolder = "ELEMENT";
    // The element's key; unset: the drawing "Status demo".
    std::optional<std::string> elementKey{};
    std::string typeKey = "7";
    std::string status = "Job01";
};

class JobServerFixture : public logintest::LoginOnDatabase {
protected:
    explicit JobServerFixture(bool oracle) : LoginOnDatabase(oracle) {}
    void SetUp() override {
        MakeDatabase(true);
        testsupport::CopyShippedTextsHere();
        platform::os::SetJobSecondLength(std::chrono::milliseconds(20));
    }
    void TearDown() override {
        m_sessions.clear();
        platform::os::SetJobSecondLength(std::chrono::milliseconds(0));
        LoginOnDatabase::TearDown();
    }
    // A new session of the demo user in the job-server role; kept until the test ends.
    CVANTRELUser& LogIn(const std::string& options = "-jobserver") {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), S_OK);
        m_sessions.push_back(session);
        return *session;
    }
    // The key of the element of that name, as text.
    std::string ElementKey(const std::string& name = "Status demo") {
        return Query("SELECT QELKEY FROM ELEMENT WHERE NAME = " + Literal(name));
    }
    static std::string Literal(const std::optional<std::string>& text) {
        if (!text)
            return "NULL";
        std::string literal = "'";
        for (char c : *text) {
            literal += c;
            if (c == '\'')
                literal += '\'';
        }
        return literal + "'";
    }
    // Inserts the job with the next key of the test.
    void AddJob(const Job& job) {
        const std::string element = job.elementKey ? *job.elementKey : ElementKey();
        Run("INSERT INTO JOBSERVER (QELKEY, ENTITY_TYPE, IDENT, SHORT_DESC, STATUSKEY, "
            "JOBTYPE_QELKEY, PRIORITY, JOB_TIMEOUT, COND_START_JOB, CMD_PRE_JOB, CMD_DO_JOB, "
            "CMD_POST_JOB, CMD_ON_OK, CMD_ON_ERROR, ELEMENT_FOLDER, ELEMENT_QELKEY) VALUES (" +
            std::to_string(m_nextKey++) + ", 'QEL.JOBSERVER.EXEC', " + Literal(job.ident) +
            ", 'job " + job.ident + "', " + Literal(job.status) + ", " + job.typeKey + ", " +
            std::to_string(job.priority) + ", " + Literal(job.timeout) + ", " +
            Literal(job.condition) + ", " + Literal(job.pre) + ", " + Literal(job.doCommand) +
            ", " + Literal(job.post) + ", " + Literal(job.onOk) + ", " + Literal(job.onError) +
            ", " + Literal(job.elementFolder) + ", " + Literal(element) + ")");
    }
    std::string Query(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    std::string Status(const std::string& ident) {
        return Query("SELECT STATUSKEY FROM JOBSERVER WHERE IDENT = " + Literal(ident));
    }
    std::string Note(const std::string& ident) {
        return Query("SELECT NOTE FROM JOBSERVER WHERE IDENT = " + Literal(ident));
    }
    std::string Claim(const std::string& ident) {
        return Query("SELECT USERNAME FROM JOBSERVER WHERE IDENT = " + Literal(ident));
    }
    // The job-server status lines the client was shown, from the first on.
    std::vector<std::string> StatusLines() const {
        std::vector<std::string> lines;
        for (const auto& call : m_client->CallsOf("Command"))
            if (call.args.size() >= 2 && call.args[0] == "STATUSMSGJOBSERVER")
                lines.push_back(call.args[1]);
        return lines;
    }
    // Runs n polls of a fresh task for the key list in the session: the last poll's result.
    static int Poll(CVANTRELUser& session, const std::string& keys = "7", int n = 1) {
        CIntervalTaskJobserver task(keys, 60000, 0, &session);
        int result = 0;
        for (int i = 0; i < n; ++i)
            result = task.Execute(&session);
        return result;
    }

    std::vector<CComPtr<CVANTRELUser>> m_sessions;
    int m_nextKey = 80001;
};

class PersonalityJobServer : public JobServerFixture, public testing::WithParamInterface<bool> {
protected:
    PersonalityJobServer() : JobServerFixture(GetParam()) {}
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace jobtest
