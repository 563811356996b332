#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One call on the session and the number of changes it holds afterwards.
struct Step {
    enum Kind { kSync, kKeepHandled, kForgetHandled, kNewRun } kind;
    const char* baseTable;
    int action;
    const char* key;
    bool replay;
    size_t received;
};

void RunSteps(CVANTRELUser& session, const Step* steps, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        switch (s.kind) {
        case Step::kSync:
            session.DBDataSync(s.baseTable, s.action, s.key, s.replay, "");
            break;
        case Step::kKeepHandled:
            session.ClearClientDBDataSyncItems(true);
            break;
        case Step::kForgetHandled:
            session.ClearClientDBDataSyncItems(false);
            break;
        case Step::kNewRun:
            session.ClearSyncedBaseTables();
            break;
        }
        EXPECT_EQ(session.GetReceivedDataChanges().size(), s.received);
    }
}

TEST(DataSync, WithAnIntervalAChangeHandledBeforeIsNotHandledAgainUntilForgotten) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().put("DBSYNC_INTERVAL=30000");
    const Step kSteps[] = {
        {Step::kSync, "DOC", 3, "K1", true, 1},    // the session's own write, replayed
        {Step::kSync, "DOC", 3, "K1", false, 1},   // the same change from the journal: skipped
        {Step::kSync, "DOC", 2, "K1", false, 2},   // another action
        {Step::kSync, "DOC", 3, "K1", true, 3},    // a replay is never skipped
        {Step::kKeepHandled, "", 0, "", false, 3}, // a stopped journal run keeps them
        {Step::kSync, "DOC", 3, "K1", false, 3},   {Step::kForgetHandled, "", 0, "", false, 3},
        {Step::kSync, "DOC", 3, "K1", false, 4},
    };
    RunSteps(*session, kSteps, std::size(kSteps));
    EXPECT_EQ(session->GetClientDBDataSyncItemsDone(), std::set<std::string>{"DOC_3_K1"});
}

TEST(DataSync, WithoutAnIntervalEveryChangeIsTakenAndItsBaseTableMarkedForTheRun) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    const Step kSteps[] = {
        {Step::kSync, "DOC", 3, "K1", false, 1}, {Step::kSync, "DOC", 3, "K1", false, 2},
        {Step::kSync, "PART", 0, "", false, 3},  {Step::kNewRun, "", 0, "", false, 3},
        {Step::kSync, "ITEM", 4, " ", false, 4},
    };
    RunSteps(*session, kSteps, std::size(kSteps));
    EXPECT_EQ(session->GetSyncedBaseTables(), std::set<std::string>{"ITEM"});
    EXPECT_TRUE(session->GetClientDBDataSyncItemsDone().empty());
    const auto got = session->GetReceivedDataChanges();
    EXPECT_EQ(got[2].action, 0) << "an unknown action is handed on as it came";
    EXPECT_EQ(got[3].key, " ");
}

TEST(DataSync, AFolderResetWithoutADatabaseStillReachesTheSessionsFolders) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->ResetFolder("DOCUMENTS", false), 0);
    const auto got = session->GetReceivedDataChanges();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].baseTable, "DOCUMENTS");
    EXPECT_EQ(got[0].action, 4);
    EXPECT_EQ(got[0].key, "");
    EXPECT_FALSE(got[0].replay);
}

} // namespace
