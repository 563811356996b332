// The session's status front over the demo model: its answers by key and by record, the OnEnter
// of a record's status with the status's rights, and the dump into "status.dmp".
#include "functions/framework/framework_support.h"
#include "jobs/status.h"
#include "jobs/status_record.h"
#include "session/demo_session_on_database.h"
#include "status_record_double.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "support/refusing_trigger.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class StatusFront : public logintest::DemoSessionOnDatabase {
protected:
    // Dereferences the session's front without a check, so it may be called only while the test's
    // session exists.
    STATUS& Status() { return *m_session->GetStatus(); }
};

TEST_F(StatusFront, AnswersByKeyAndByRecord) {
    STATUS& status = Status();
    EXPECT_STREQ(status.GetStatusFieldName(nullptr), "STATUSKEY");
    // The blank behind the key is ignored, as it is for the key of a record.
    EXPECT_STREQ(status.GetStatusIconByKey("00003 "), "sta00003.ico");
    // An unknown key still gives an icon, the general one, but no name: GetStatusNameByKey answers
    // null, which callers must expect.
    EXPECT_STREQ(status.GetStatusIconByKey("NOSUCH"), "sta00000.ico");
    EXPECT_STREQ(status.GetStatusIconByKey("Job02"), "init.ico");
    EXPECT_EQ(status.GetStatusNameByKey("NOSUCH"), nullptr);
    // An empty text means that the status exists without a command; null, as in the next line,
    // means that no status was found.
    EXPECT_STREQ(status.GetOnEnterByKey("00001"), "");
    EXPECT_EQ(status.GetOnEnterByKey(""), nullptr);

    statustest::StatusRecord drawing(m_session.p, {{"STATUSKEY", "00003"}}, "DEMO.DRAWING");
    statustest::StatusRecord withoutField(m_session.p, {{"NAME", "x"}}, "DEMO.DRAWING");
    EXPECT_EQ(status.HasStatusField(&drawing.context), 1);
    EXPECT_EQ(status.HasStatusField(&withoutField.context), 0);
    // Three answers are possible: 1 with the field, 0 without it and -1 when there is no record to
    // ask.
    EXPECT_EQ(status.HasStatusField(nullptr), -1);
    EXPECT_STREQ(status.GetStatusKey(&drawing.context), "00003");
    EXPECT_STREQ(status.GetStatusNameText(&drawing.context), "#TxSTAT003");
    EXPECT_STREQ(status.GetStatusIcon(&drawing.context), "sta00003.ico");
    // The drawing is in 00003, but that is no start status for it, so the answer is 00001. The
    // record without the field gets the same key as its current status.
    EXPECT_STREQ(status.GetStartStatusKey(&drawing.context), "00001");
    EXPECT_STREQ(status.GetStatusKey(&withoutField.context), "00001");
    EXPECT_STREQ(status.GetStatusKey(nullptr), "");
}

TEST_F(StatusFront, RunOnEnterCallsTheCommandAndWritesTheRights) {
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", "Status/00001",
                                                   {{"OnEnter", " Entered first second"}});
    }));
    // The probe stands in for the command named in OnEnter and keeps each call in seen, so the
    // test can count the calls and read their argument.
    frameworktest::ProbeFunc& entered =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), "Entered", 0, 4);
    // The status key is NULL, so the record counts as being in the start status 00001, the one
    // whose OnEnter was set above.
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, STATUSKEY) VALUES "
        "(7001, 'DEMO.DRAWING', 'New', 'anna', 1, NULL)");
    CComPtr<IRecordBuffer> record =
        testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), 7001);
    ASSERT_NE(record, nullptr);
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIRecordBuffer(record);
    // Another user's record: the rights are written under kernel rights all the same.
    EXPECT_EQ(Status().RunOnEnter(&context, "the argument"), 0);
    ASSERT_EQ(entered.seen.size(), 1u);
    // The command receives the text handed to RunOnEnter; the words behind its name in the
    // configuration are not part of this argument.
    EXPECT_EQ(entered.seen[0].argument, "the argument");
    // The stored 1 is kept and the bits 0x2 and 0x4 of the status's rights are added, which makes
    // 7.
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT RIGHTS FROM ELEMENT WHERE QELKEY = 7001"),
              std::to_string(1 | 0x2 | 0x4));
    // The raised rights must not outlast the call, or the session would go on working with them.
    EXPECT_FALSE(m_session->HasKernelRights());
    EXPECT_EQ(Status().RunOnEnter(nullptr, "nothing happens"), 0);
    EXPECT_EQ(entered.seen.size(), 1u);
    // Rights the database refuses to write are told.
    Run("UPDATE ELEMENT SET RIGHTS = 1 WHERE QELKEY = 7001");
    // The trigger is made only after the rights were set back to 1, since it would refuse that
    // update too.
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_rights",
                                               "BEFORE UPDATE OF RIGHTS ON ELEMENT"),
              0);
    // The rights were changed by SQL past the buffer, so it is loaded again to start from the
    // stored 1.
    EXPECT_EQ(record->Load(nullptr), S_OK);
    EXPECT_EQ(Status().RunOnEnter(&context, "again"), -1);
    EXPECT_EQ(testsupport::QueryRows(Admin(), "SELECT RIGHTS FROM ELEMENT WHERE QELKEY = 7001"),
              "1");
}

TEST_F(StatusFront, DumpsIntoStatusDmp) {
    Status().Dump(nullptr);
    const std::string dump = testsupport::ReadFile("status.dmp");
    // The search begins behind the time in the first line, which differs from run to run. The 7
    // counts the statuses of the demo model.
    EXPECT_NE(dump.find("\n[STATUS]\nStatusField=\"STATUSKEY\"\n\n7\n1:\t00001\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\t\tCommand:\n\t\t\t___Return_0\n"), std::string::npos) << dump;
    // A dump that cannot be written says so and writes nothing.
    std::filesystem::remove("status.dmp");
    // A directory of the same name makes opening the file for writing fail, whatever permissions
    // the test runs with.
    std::filesystem::create_directory("status.dmp");
    Status().Dump(nullptr);
    const std::vector<std::string> lines = testsupport::LogMessages(4000);
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the message is compared, because the text behind the colon is not fixed
    // here.
    EXPECT_EQ(lines[0].rfind("status.dmp : ", 0), 0u) << lines[0];
}

} // namespace
