// One status change of an element on both personalities: the status fields and the log row it
// writes, the lock it clears or keeps with the application's unlock, the rollback when a command
// fails, an OnEnter that fails after the change, a transition that stays in its status, a write
// that finds the record changed by another session, and the error-log line of every failure.
#include "functions/framework/framework_support.h"
#include "jobs/execute_change_status.h"
#include "jobs/status_config.h"
#include "jobs/status_record.h"
#include "session/demo_session_on_database.h"
#include "status_record_double.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "support/refusing_trigger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using frameworktest::AddProbe;
using frameworktest::ProbeFunc;
using testsupport::LogMessages;

// R in the owner's, the group's and the default rights, W and D for the owner, and the lock.
constexpr long kRights = 0x7 | 0x1 << 10 | 0x1 << 20;
// This bit lies outside kRights, so the tests can add it or leave it out without touching a right:
// 1049607 without the lock, 1049735 with it.
constexpr long kLock = 0x80;

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// The parameter picks the personality, true for Oracle and false for MSSql. Each test runs once on
// either, with a fresh element 5001 in status 00001 that carries the lock.
class ChangeOnElement : public logintest::DemoSessionOnDatabase,
                        public testing::WithParamInterface<bool> {
protected:
    ChangeOnElement() : DemoSessionOnDatabase(GetParam()) {}
    void SetUp() override {
        MakeDatabase(true);
        // STATUS_CHG_USER and STATUS_CHG_DATE stay NULL here, so a "-" for them in Stored() means
        // that no change has been written.
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, OWNER_GROUP, RIGHTS, "
            "STATUSKEY) VALUES (5001, 'DEMO.DRAWING', 'Pump', 'demo', 'DEMO', " +
            std::to_string(kRights | kLock) + ", '00001')");
        // A fatal failure inside the helper would only leave the helper; the macro ends SetUp as
        // well, before the session is used.
        ASSERT_NO_FATAL_FAILURE(LogInDemo());
        m_model = std::make_unique<StatusConfig>(m_session.p);
        Status("00001", "In work");
        Status("00003", "Released");
        m_record =
            testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), 5001);
        ASSERT_NE(m_record, nullptr);
        m_context.setCU(m_session.p);
        m_context.setIRecordBuffer(m_record);
        // The tests compare the complete list of 3449 lines, so lines left by an earlier test must
        // be gone.
        std::remove("errlog.err");
    }
    // The context lets go of the record and session first, then the record and the model go; the
    // base class takes the session down last because all of them were made with it.
    void TearDown() override {
        m_context.init();
        m_record.Release();
        m_model.reset();
        DemoSessionOnDatabase::TearDown();
    }
    StatusDef& Status(const char* key, const char* name) {
        StatusDef& status = m_model->AddStatus(std::make_unique<StatusDef>(m_session.p, key));
        status.SetNameText(name);
        return status;
    }
    // The model hands out its statuses as const, while the tests set commands and rights after
    // adding them. The result is dereferenced at once, so the key must have been added through
    // Status() before.
    StatusDef& StatusOf(const char* key) {
        return const_cast<StatusDef&>(*m_model->FindStatus(key));
    }
    ChangeStatusDef& Change(const char* source, const char* target,
                            const std::vector<const char*>& commands = {}) {
        ChangeStatusDef& change =
            m_model->AddChange(std::make_unique<ChangeStatusDef>(m_session.p, source, target));
        for (const char* command : commands)
            change.AddCommand(command);
        return change;
    }
    // Registers a function in the session that notes its calls in seen and answers with result.
    // The reference stays usable, so a test can change the answer between two runs.
    ProbeFunc& Probe(const char* name, int result = 0) {
        return AddProbe(*m_session->GetInternalFunctions(), name, 0, result);
    }
    int Execute(const ChangeStatusDef& change, VTL_DB_WD* context = nullptr) {
        Execute_ChangeStatus run(*m_model, context != nullptr ? context : &m_context, &change);
        return run.Execute();
    }
    // The stored element as another client sees it: status, user, whether a date is set, rights.
    std::string Stored() {
        // The query goes through the admin connection, so it shows the stored row and not the
        // session's record buffer. The date is reduced to a word to keep the expected text
        // independent of the day.
        return testsupport::QueryRows(
            Admin(), "SELECT STATUSKEY, STATUS_CHG_USER, CASE WHEN STATUS_CHG_DATE IS NULL THEN "
                     "'-' ELSE 'date' END, RIGHTS FROM ELEMENT WHERE QELKEY = 5001");
    }
    std::string Field(const char* name) {
        // This reads the buffer of the context, the counterpart to Stored(). Trailing blanks are
        // cut; for a text of blanks only, find_last_not_of gives npos, npos + 1 is 0 and the whole
        // text is erased. A field without a value reads "(null)", so it differs from an empty one.
        std::string text = RecordFieldText(m_context, name).value_or("(null)");
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    std::unique_ptr<StatusConfig> m_model;
    CComPtr<IRecordBuffer> m_record;
    VTL_DB_WD m_context;
};

// Bool() yields false and then true; the lambda puts the personality into the test name in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Personalities, ChangeOnElement, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(ChangeOnElement, WritesTheStatusFieldsTheLogRowAndTheRightsOfTheTarget) {
    ProbeFunc& release = Probe("Release");
    ProbeFunc& leave = Probe("Leave");
    ProbeFunc& enter = Probe("Enter");
    StatusOf("00001").SetOnChange("Leave now");
    StatusOf("00003").SetOnEnter("  Enter later");
    // Taking W and D from the owner clears the bits 0x6, so the owner's part goes from 0x7 to 0x1
    // and the whole word from 1049607 to 1049601. The lock bit is cleared besides.
    StatusOf("00003").SetRights().Parse("OwnerRights=-W-D", nullptr);
    const ChangeStatusDef& change = Change(" 00001 ", "00003", {"Release first"});
    // The unchanged source key is no status.
    ASSERT_EQ(Execute(change), -2);
    // The second transition differs only in its source key, which has no blanks around it. The
    // first one was refused because keys are matched as they stand.
    const ChangeStatusDef& release1 = Change("00001", "00003", {"Release first"});
    ASSERT_EQ(Execute(release1), 0);
    EXPECT_EQ(Stored(), "00003,demo,date," + std::to_string(kRights & ~0x6L));
    EXPECT_EQ(Field("STATUS_CHG_DATE"), Today());
    EXPECT_EQ(Field("STATUSKEY"), "00003") << "the record is read again";
    // One call after two runs proves that the refused transition ran no command.
    ASSERT_EQ(release.seen.size(), 1u);
    // The functions get status keys as their argument and not the words of the command text: a
    // command gets source and target, OnChange the target, OnEnter the source. The leading blanks
    // in "  Enter later" do not hinder finding the function.
    EXPECT_EQ(release.seen[0].argument, "00001 00003");
    ASSERT_EQ(leave.seen.size(), 1u);
    EXPECT_EQ(leave.seen[0].argument, "00003");
    ASSERT_EQ(enter.seen.size(), 1u);
    EXPECT_EQ(enter.seen[0].argument, "00001");
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT LOG_DATA, LOGQELKEY FROM VTL_LOG WHERE "
                                              "LOG_SOURCE = 'VTL_CHANGESTATUS'"),
              "00001 \"In work\" -> 00003 \"Released\",5001");
    // The only line comes from the refused first run; the successful change logs no failure.
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus \"\"->\"00003\": source () or target "
                                       "(00003) status unknown"});
}

TEST_P(ChangeOnElement, KeepLockKeepsTheLockWithoutTheApplicationsUnlock) {
    ProbeFunc& check = Probe("StatusUnLockApplInstalled");
    ProbeFunc& unlock = Probe("StatusUnLock");
    // KeepLock counts on the status that is entered. The way into 00003 keeps the lock, while the
    // way back to 00001, which lacks the setting, releases it.
    StatusOf("00003").SetKeepLock(true);
    ASSERT_EQ(Execute(Change("00001", "00003")), 0);
    EXPECT_EQ(Stored(), "00003,demo,date," + std::to_string(kRights | kLock));
    EXPECT_TRUE(check.seen.empty());
    EXPECT_TRUE(unlock.seen.empty());

    // Without KeepLock the application is asked, the lock goes and the application lets go.
    StatusOf("00003").OnChangeRights().Parse("GroupRights=+W", nullptr);
    ASSERT_EQ(Execute(Change("00003", "00001")), 0);
    // OnChangeRights of the status being left adds W to the group: 0x2 << 10 is 2048, which makes
    // 1051655, now without the lock bit.
    EXPECT_EQ(Stored(), "00001,demo,date," + std::to_string(kRights | 0x2 << 10));
    EXPECT_EQ(check.seen.size(), 1u);
    EXPECT_EQ(unlock.seen.size(), 1u);
    EXPECT_TRUE(LogMessages(3449).empty());
}

TEST_P(ChangeOnElement, AFailingCommandRollsTheChangeBack) {
    ProbeFunc& first = Probe("First");
    ProbeFunc& second = Probe("Second", 5);
    ProbeFunc& third = Probe("Third");
    // With an owner change among the rights on leaving, the OWNER check below also covers a field
    // that is no status field.
    StatusOf("00001").OnChangeRights().Parse("Owner=anna", nullptr);
    // The result of the failing command becomes the result of the change, and the commands after
    // it are not run.
    EXPECT_EQ(Execute(Change("00001", "00003", {"First", "Second arg", "Third"})), 5);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_TRUE(third.seen.empty());
    // The lock is still set: its release belongs to the change and is undone with it.
    EXPECT_EQ(Stored(), "00001,-,-," + std::to_string(kRights | kLock));
    // The record in memory must match the stored row again, or the next change on this context
    // would start from values that were never kept.
    EXPECT_EQ(Field("STATUSKEY"), "00001");
    EXPECT_EQ(Field("OWNER"), "demo");
    EXPECT_EQ(Field("STATUS_CHG_USER"), "");
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{
                  "___ChangeStatus \"00001\"->\"00003\": Command \"Second arg\" returned nonzero "
                  "value"});
}

TEST_P(ChangeOnElement, AFailingOnEnterLeavesTheChangeStanding) {
    Probe("Enter", 7);
    StatusOf("00003").SetOnEnter("Enter");
    // OnEnter runs once the change stands, so its answer 7 is logged as ignored and the result
    // stays 0. An OnEnter that names an unknown function is different and gives -4.
    EXPECT_EQ(Execute(Change("00001", "00003")), 0);
    EXPECT_EQ(Stored(), "00003,demo,date," + std::to_string(kRights));
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{
                  "___ChangeStatus \"00001\"->\"00003\": ignored: OnEnter \"Enter\" returned "
                  "nonzero value"});
}

TEST_P(ChangeOnElement, ATransitionWithinItsStatusLeavesTheStatusFields) {
    ProbeFunc& again = Probe("Again");
    // The command runs although source and target are the same, but neither user nor date is
    // written because the status does not change.
    EXPECT_EQ(Execute(Change("00001", "00001", {"Again"})), 0);
    EXPECT_EQ(again.seen.size(), 1u);
    EXPECT_EQ(Stored(), "00001,-,-," + std::to_string(kRights)) << "the lock still goes";
}

TEST_P(ChangeOnElement, AWriteThatFindsTheRecordChangedTellsWhy) {
    // The command stands for another session that writes the record meanwhile.
    ProbeFunc& other = Probe("Other");
    // The body runs between the reading of the record and its write, which is the moment the test
    // needs. It answers 0, so the failure comes from the write and not from the command. 00002 is
    // neither source nor target, so the foreign value can be told apart.
    other.body = [this](ProbeFunc&, VTL_DB_WD*, const char*, const char*) {
        Run("UPDATE ELEMENT SET STATUSKEY = '00002' WHERE QELKEY = 5001");
        return 0;
    };
    EXPECT_EQ(Execute(Change("00001", "00003", {"Other"})), -1);
    // The other session's status survives, and the lock remains because nothing of this change was
    // written.
    EXPECT_EQ(Stored(), "00002,-,-," + std::to_string(kRights | kLock));
    EXPECT_EQ(Field("STATUSKEY"), "00002") << "the record read again shows the other change";
    EXPECT_EQ(m_session->GetEnvString("Errortext"),
              m_session->GetUtexText(Execute_ChangeStatus::kChangedMeanwhileText));
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus \"00001\"->\"00003\": could not Update "
                                       "Recordbuffer in DataBase: another session changed the "
                                       "record since it was read"});
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT COUNT(*) FROM VTL_LOG WHERE "
                                              "LOG_SOURCE = 'VTL_CHANGESTATUS'"),
              "0");
}

TEST_P(ChangeOnElement, EveryFailureHasItsLine) {
    // The functions belong to the session and not to the model, so they are registered once and
    // outlast the new model of each case.
    Probe("Known");
    ProbeFunc& check = Probe("StatusUnLockApplInstalled");
    ProbeFunc& unlock = Probe("StatusUnLock");
    // Negative results name the step that failed, such as -3, -4 and -5 for an unknown OnChange,
    // OnEnter or command. A function that refuses passes its own answer on, as the 9 of the
    // application check shows.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* source;
        const char* target;
        int result;
        const char* line;
    } const kCases[] = {
        {"unknown OnChange", [this] { StatusOf("00001").SetOnChange("NoSuchFunction x"); }, "00001",
         "00003", -3,
         "___ChangeStatus \"00001\"->\"00003\": OnChange \"NoSuchFunction x\" unknown"},
        {"unknown OnEnter", [this] { StatusOf("00003").SetOnEnter("NoSuchEnter"); }, "00001",
         "00003", -4, "___ChangeStatus \"00001\"->\"00003\": OnEnter \"NoSuchEnter\" unknown"},
        {"unknown command", [] {}, "00001", "00003", -5,
         "___ChangeStatus \"00001\"->\"00003\": Command \"NoSuchCommand\" unknown"},
        {"application refuses", [&check] { check.result = 9; }, "00001", "00003", 9,
         "___ChangeStatus \"00001\"->\"00003\": Command \"StatusUnLockApplInstalled\" "
         "Returnvalue != 0. Application must be installed for Type \"DEMO.DRAWING\"."},
        {"rights on leaving",
         [this] { StatusOf("00001").OnChangeRights().Parse("World=ALL", nullptr); }, "00001",
         "00003", 4, "___ChangeStatus \"00001\"->\"00003\": could not set OnChangeRights"},
        {"rights on entering",
         [this] { StatusOf("00003").SetRights().Parse("World=ALL", nullptr); }, "00001", "00003",
         -25,
         "___ChangeStatus \"00001\"->\"00003\": could not set SetRights, the change is taken back"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case on a model of its own and the element in its first state.
        m_model = std::make_unique<StatusConfig>(m_session.p);
        Status("00001", "In work");
        Status("00003", "Released");
        // The lock is not set here, yet the case "application refuses" still ends with 9: the
        // application is asked whether or not the element is locked.
        Run("UPDATE ELEMENT SET STATUSKEY = '00001', RIGHTS = " + std::to_string(kRights) +
            " WHERE QELKEY = 5001");
        // The UPDATE went past the buffer. Without reading again, the change would work on the
        // values left by the case before.
        m_context.rereadRecord();
        std::remove("errlog.err");
        // The case "application refuses" leaves 9 behind, which would end the cases after it too
        // early.
        check.result = 0;
        // This has to follow the making of the new model, because the lambdas look up their status
        // in m_model when they run.
        c.setUp();
        ChangeStatusDef& change =
            Change(c.source, c.target,
                   {std::string(c.what) == "unknown command" ? "NoSuchCommand" : "Known"});
        EXPECT_EQ(Execute(change), c.result);
        EXPECT_EQ(LogMessages(3449), std::vector<std::string>{c.line});
    }
    // Without a working-data context; and the unlock of the application failing after a change.
    std::remove("errlog.err");
    m_model = std::make_unique<StatusConfig>(m_session.p);
    Status("00001", "In work");
    Status("00003", "Released");
    const ChangeStatusDef& change = Change("00001", "00003");
    VTL_DB_WD untagged;
    // The changed first character of the tag makes the context unrecognisable, so the change ends
    // with -1 before it touches the element. That is why the same transition can run again below.
    untagged.tag[0] = 'x';
    EXPECT_EQ(Execute(change, &untagged), -1);
    check.result = 0;
    // A failing unlock comes after the change and is only logged as ignored; the result stays 0.
    unlock.result = 1;
    EXPECT_EQ(Execute(change), 0);
    EXPECT_EQ(LogMessages(3449),
              (std::vector<std::string>{
                  "___ChangeStatus \"00001\"->\"00003\": Invalid RuntimeCTX",
                  "___ChangeStatus \"00001\"->\"00003\": ignored: StatusUnlock \"00001\" returned "
                  "nonzero value"}));
}

// The status, its rights and the log row are one transaction: a server that refuses the rights'
// write once the record is in the new status (a trigger stands for it) leaves the record as it
// was and no log row, and the change goes through once the refusal is gone.
TEST_P(ChangeOnElement, ARefusedRightsWriteLeavesTheRecordAsItWas) {
    StatusOf("00003").SetRights().Parse("OwnerRights=-W-D", nullptr);
    // The condition looks at the old status. The first write, from 00001 to 00003, passes, and the
    // next one on the same row, which carries the rights, is refused.
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                               "BEFORE UPDATE ON ELEMENT WHEN OLD.STATUSKEY = "
                                               "'00003'"),
              SQLITE_OK);
    const std::string logRows =
        "SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_CHANGESTATUS'";
    EXPECT_EQ(Execute(Change("00001", "00003")), -25);
    // The first write had succeeded, so the old status here shows that it was rolled back together
    // with the refused one.
    EXPECT_EQ(Stored(), "00001,-,-," + std::to_string(kRights | kLock));
    EXPECT_EQ(Field("STATUSKEY"), "00001") << "the record read again";
    EXPECT_EQ(testsupport::QueryRows(Admin(), logRows), "0");
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus \"00001\"->\"00003\": could not set "
                                       "SetRights, the change is taken back"});

    ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse"), SQLITE_OK);
    EXPECT_EQ(Execute(Change("00001", "00003")), 0);
    EXPECT_EQ(Stored(), "00003,demo,date," + std::to_string(kRights & ~0x6L));
    // One row after two runs: the log row of the failed run went with its transaction.
    EXPECT_EQ(testsupport::QueryRows(Admin(), logRows), "1");
}

TEST_P(ChangeOnElement, AStatusFieldThatCannotBeSetEndsTheChange) {
    // A record that takes no value.
    statustest::StatusRecord record(m_session.p, {{"STATUSKEY", "00001"}}, "DEMO.DRAWING");
    // The record comes with its own context, so the element in the database plays no part. Setting
    // the status fields fails first, with -21.
    EXPECT_EQ(Execute(Change("00001", "00003"), &record.context), -21);
    EXPECT_EQ(LogMessages(3449),
              std::vector<std::string>{"___ChangeStatus \"00001\"->\"00003\": could not set "
                                       "StatusFields in Recordbuffer"});
}

TEST_P(ChangeOnElement, ARecordWithoutRightsChangesToo) {
    Run("UPDATE ELEMENT SET RIGHTS = NULL WHERE QELKEY = 5001");
    m_context.rereadRecord();
    // NULL rights hold no lock to release, and the change must not take that for a failure.
    EXPECT_EQ(Execute(Change("00001", "00003")), 0);
    EXPECT_EQ(Field("STATUSKEY"), "00003");
}

// A record that takes every value but its rights word, and counts its writes.
class RightsRefusingRecord : public statustest::FieldsRecord {
public:
    using FieldsRecord::FieldsRecord;
    // The type is tested before bstrVal is read, since a VARIANT of another type holds something
    // else in that place. Values addressed other than by name are accepted.
    HRESULT SetValue(VARIANT item, VARIANT) override {
        return item.vt == VT_BSTR && platform::com::BstrToAnsi(item.bstrVal) == "RIGHTS" ? E_FAIL
                                                                                         : S_OK;
    }
    [[nodiscard]] HRESULT Load(IRecordBuffer*) override { return S_OK; }
    // Counting the writes lets the test tell a change that stopped before writing from one that
    // wrote and failed.
    [[nodiscard]] HRESULT Update() override {
        ++updates;
        return S_OK;
    }
    int updates = 0;
};

TEST_P(ChangeOnElement, ALockThatCannotBeReleasedIsNoChange) {
    statustest::FieldsFolder folder("RECORDS", "DEMO.DRAWING",
                                    {{"STATUSKEY", "00001"},
                                     {"STATUS_CHG_USER", std::nullopt},
                                     {"STATUS_CHG_DATE", std::nullopt},
                                     {"RIGHTS", std::to_string(kRights | kLock)}});
    // The lock is set, so the change has to write RIGHTS to release it, and that is the one value
    // this record refuses.
    RightsRefusingRecord record(folder, "DEMO.DRAWING", kRights | kLock);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIRecordBuffer(&record);
    EXPECT_EQ(Execute(Change("00001", "00003"), &context), -1);
    EXPECT_EQ(record.updates, 0) << "nothing is written";
    EXPECT_EQ(LogMessages(3449).size(), 1u);
    // The record lives on the stack, so the context gives it up before the scope ends.
    context.init();
}

} // namespace
