// Two job servers after the same job, on both personalities: session B takes the job between
// session A's read of it and A's take, and again between A's selection and A's read. Both times A
// writes nothing and runs nothing. B steps in from a start condition of a job, which A evaluates
// at exactly those points.
#include "jobs/interval_task_jobserver.h"

#include "job_server_fixture.h"
#include "script/cond_func_registry.h"
#include "script/expr_eval_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jobtest::Job;

CVANTRELUser* g_other = nullptr;
bool g_inside = false;
// What the condition answers, to either job server.
int g_answer = 1;

// "OtherServerPolls()": the first call lets session B run one poll; every call answers g_answer.
int OtherServerPolls(EvalState* state) {
    if (g_inside || g_other == nullptr)
        return state->setResultBool(state, g_answer), 0;
    g_inside = true;
    CIntervalTaskJobserver task("7", 60000, 0, g_other);
    task.Execute(g_other);
    g_other = nullptr;
    g_inside = false;
    state->setResultBool(state, g_answer);
    return 0;
}

class JobServerRaces : public jobtest::PersonalityJobServer {
protected:
    void SetUp() override {
        PersonalityJobServer::SetUp();
        condfunc_register("OtherServerPolls", 0, &OtherServerPolls);
    }
    void TearDown() override {
        g_other = nullptr;
        PersonalityJobServer::TearDown();
    }
    // The number of start notes in the job's note.
    int Starts(const std::string& ident) {
        const std::string note = Note(ident);
        int starts = 0;
        for (size_t at = note.find("gestartet"); at != std::string::npos;
             at = note.find("gestartet", at + 1))
            ++starts;
        return starts;
    }
};

TEST_P(JobServerRaces, TheOtherServerTakesTheJobBetweenReadAndTake) {
    CVANTRELUser& a = LogIn();
    CVANTRELUser& b = LogIn();
    AddJob({.ident = "Y", .doCommand = "set RAN=yes", .condition = "OtherServerPolls()"});
    g_other = &b;
    g_answer = 1;
    EXPECT_EQ(Poll(a), 0);
    EXPECT_EQ(Status("Y"), "Job04");
    EXPECT_EQ(Starts("Y"), 1);
    EXPECT_EQ(b.GetEnvString("RAN"), "yes");
    EXPECT_EQ(a.GetEnvString("RAN"), "") << "A ran nothing";
}

TEST_P(JobServerRaces, TheOtherServerTakesTheJobBetweenSelectionAndRead) {
    CVANTRELUser& a = LogIn();
    CVANTRELUser& b = LogIn();
    // A evaluates X's condition after its selection listed Y, and reads Y afterwards.
    AddJob({.ident = "X",
            .priority = 1,
            .doCommand = "set RANX=yes",
            .condition = "OtherServerPolls()"});
    AddJob({.ident = "Y",
            .priority = 2,
            .doCommand = "set RAN=yes",
            .condition = "isEtype(\"QEL.JOBSERVER.EXEC\")"});
    g_other = &b;
    g_answer = 0;
    EXPECT_EQ(Poll(a), 0);
    EXPECT_EQ(Status("X"), "Job01");
    EXPECT_EQ(Status("Y"), "Job04");
    EXPECT_EQ(Starts("Y"), 1);
    EXPECT_EQ(b.GetEnvString("RAN"), "yes");
    EXPECT_EQ(a.GetEnvString("RAN"), "") << "A ran nothing";
}

INSTANTIATE_TEST_SUITE_P(Personalities, JobServerRaces, testing::Bool(), jobtest::PersonalityName);

} // namespace
