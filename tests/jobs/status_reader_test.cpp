// The reader of the status configuration over a session's "Status" component: keys from the
// attribute "Status" or the component's name, blank keys skipped with their transitions, the
// attributes of statuses and transitions, the job statuses behind, and the built-in table for a
// component without statuses.
#include "jobs/status.h"
#include "session/demo_session_on_database.h"
#include "support/log_lines.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Every test first builds its "Status" component with Status() and asks for the model afterwards,
// so that the model is read from the finished configuration.
class StatusReader : public logintest::DemoSessionOnDatabase {
protected:
    // The database without the demo configuration.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        LogInDemo();
    }
    // Sets the attributes of the component below "Status" (made with its path).
    void Status(const std::string& path, const Attributes& attributes) {
        // A failure ends only this helper; the test runs on and shows the path that could not be
        // set.
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status", path,
                                                       attributes);
        })) << path;
    }
    // Each status as "key(name,icon,keep)" and each transition as "source->target(name:
    // conditions|commands|flags)".
    std::string Model() {
        // Writes the whole model as one text, so a single comparison covers order, attributes and
        // left-out entries alike.
        const StatusConfig& model = m_session->GetStatus()->GetConfig();
        std::string text;
        for (int i = 0; i < model.CountStatuses(); ++i) {
            const StatusDef& status = model.GetStatusAt(i);
            text += status.GetKey() + "(" + status.GetNameText() + "," + status.GetIcon() +
                    (status.GetKeepLock() ? ",keep" : "") + ") ";
        }
        // Sized by CountChanges, so CopyChanges fills every slot and the loop below meets no null
        // pointer.
        std::vector<const ChangeStatusDef*> changes(model.CountChanges());
        model.CopyChanges(changes.data(), model.CountChanges());
        for (const ChangeStatusDef* change : changes) {
            text += "\n" + change->GetSourceKey() + "->" + change->GetTargetKey() + "(" +
                    change->GetNameText() + ":";
            // GetCondition and GetCommand give null behind the last entry, which ends each loop
            // without a separate count.
            for (int i = 0; change->GetCondition(i) != nullptr; ++i)
                text += std::string(i ? "," : "") + change->GetCondition(i);
            text += "|";
            for (int i = 0; change->GetCommand(i) != nullptr; ++i)
                text += std::string(i ? "," : "") + change->GetCommand(i);
            text += std::string("|") + (change->IsBackward() ? "B" : "") +
                    (change->IsImport() ? "I" : "") + ")";
        }
        return text;
    }
};

TEST_F(StatusReader, ReadsStatusesAndTheirTransitions) {
    // The configuration gives components and attributes in the order of their names.
    Status("A_Work", {{"Status", "00001"}, {"Name", "#TxSTAT001"}, {"Colour", "red"}});
    Status("A_Work/Check", {{"Status", "00002"},
                            {"Condition1", "TRUE"},
                            {"Condition10", "ignored"},
                            {"Condition0", "eq(1,1)"},
                            {"Command", "Status_Check"},
                            {"Backward", "2"},
                            {"Import", "TRUE"}});
    // Without the attribute "Status" the component's own name is the target key, here 00003.
    Status("A_Work/00003", {{"Name", "#TxSTAT104"}, {"Backward", "TRUE"}});
    Status("A_Work/Blank", {{"Status", " "}, {"Name", "never read"}});
    // An attribute that is present but blank does not fall back to the component's name. The
    // status is skipped, and the transition below it goes too, as it would have no source.
    Status("B_Skipped", {{"Status", ""}, {"Name", "has a name"}});
    Status("B_Skipped/00001", {{"Name", "nor this"}});
    // "yes" does not switch KeepLock on, whereas "true" in the next line does although it is
    // written in small letters.
    Status("C_Check", {{"Status", "00002"}, {"Icon", "check.ico"}, {"KeepLock", "yes"}});
    // Set last but read first, because "00003" sorts before "A_Work". The unknown part Size=3 is
    // reported, and the status is still taken into the model.
    Status("00003", {{"KeepLock", "true"}, {"setRights", "OwnerRights=-W Size=3"}});
    EXPECT_EQ(Model(), "00003(,sta00000.ico,keep) 00001(#TxSTAT001,sta00000.ico) 00002(,check.ico) "
                       "Job01(#TxJOBS020,job.ico) Job02(#TxJOBS021,init.ico) "
                       "Job03(#TxJOBS022,wip.ico) Job04(#TxJOBS023,ok.ico) "
                       "Job05(#TxJOBS024,error.ico) "
                       "\n00001->00003(#TxSTAT104:||B)"
                       "\n00001->00002(:eq(1,1),TRUE|Status_Check|I)");
    // Exactly one message is expected: the unknown attribute Colour of A_Work is passed over
    // silently.
    EXPECT_EQ(testsupport::LogMessages(2473),
              std::vector<std::string>{"Status configuration at \"00003\": right definition: "
                                       "unknown argument \"Size=3\""});
}

TEST_F(StatusReader, AStatusComponentWithoutStatusesGivesTheBuiltInTable) {
    // No test component was set here, so 14 statuses and 5 job statuses come from the built-in
    // table, and falling back to it is not logged as an error.
    const StatusConfig& model = m_session->GetStatus()->GetConfig();
    EXPECT_EQ(model.CountStatuses(), 19);
    EXPECT_EQ(model.CountChanges(), 31);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2473), 0);
}

TEST_F(StatusReader, StatusesWhoseKeysAreAllBlankGiveOnlyTheJobStatuses) {
    // One component is enough to count as a configuration, even if its key is blank. The built-in
    // table is therefore not used, and the job statuses, which are added in any case, start at
    // index 0.
    Status("Nothing", {{"Status", "  "}});
    const StatusConfig& model = m_session->GetStatus()->GetConfig();
    EXPECT_EQ(model.CountStatuses(), 5);
    EXPECT_EQ(model.GetStatusAt(0).GetKey(), "Job01");
    EXPECT_EQ(model.CountChanges(), 0);
}

} // namespace
