// Jobs made by "___JobCreate" on both personalities: the job row, the choice of its job type
// (by name, automatically, by the user, refused), the hooks that stop it, idents and their
// clashes, the job-type list across sessions, and "___StartJobServer" and "___JobServer".
#include "jobs/job_server_funcs.h"

#include "functions/framework/public_func_list.h"
#include "job_server_fixture.h"
#include "script/qelenv.h"
#include "support/log_lines.h"
#include "support/refusing_trigger.h"
#include "support/unreadable_row.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace {

using jobtest::B;
using jobtest::Job;

class JobCreate : public jobtest::PersonalityJobServer {
protected:
    // ___JobCreate for the element "Status demo" (empty key: no record) in the session.
    LONG Create(CVANTRELUser& session, const std::string& argument, const std::string& text = "",
                bool withElement = true) {
        LONG result = -12345;
        EXPECT_EQ(session.CallFunction(B(withElement ? ElementKey() : ""), B("___JobCreate"),
                                       B(argument), B(text), &result),
                  S_OK);
        return result;
    }
    std::string Jobs() {
        return Query("SELECT COUNT(*) FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'");
    }
    std::string TouchKey() { return Query("SELECT QELKEY FROM JOBSERVER WHERE IDENT = 'TOUCH'"); }
    void AddJobType(const std::string& ident, const std::string& condition = "",
                    const std::string& command = "___Return_0") {
        Run("INSERT INTO JOBSERVER (QELKEY, ENTITY_TYPE, IDENT, SHORT_DESC, COND_CREATE_JOB, "
            "CMD_CREATE_JOB) VALUES (" +
            std::to_string(m_nextKey++) + ", 'QEL.JOBSERVER.TYPE', " + Literal(ident) + ", 'type " +
            ident + "', " + (condition.empty() ? "NULL" : Literal(condition)) + ", " +
            Literal(command) + ")");
    }
    std::vector<std::string> Messages(const char* method) const {
        std::vector<std::string> texts;
        for (const auto& call : m_client->CallsOf(method))
            texts.push_back(call.args.empty() ? "" : call.args[0]);
        return texts;
    }
    static CJobCreate_PubFunc& Function(CVANTRELUser& session) {
        return *static_cast<CJobCreate_PubFunc*>(
            session.GetInternalFunctions()->Find("___JobCreate"));
    }
};

TEST_P(JobCreate, MakesAWaitingJobOfTheElementThatTheJobServerRuns) {
    CVANTRELUser& session = LogIn();
    EXPECT_EQ(Create(session, "TOUCH"), 0);
    EXPECT_EQ(Query("SELECT ENTITY_TYPE, STATUSKEY, JOBTYPE_QELKEY, ELEMENT_FOLDER, "
                    "ELEMENT_QELKEY, PRIORITY, JOB_TIMEOUT, OWNER, RIGHTS FROM JOBSERVER WHERE "
                    "ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'"),
              "QEL.JOBSERVER.EXEC,Job01," + TouchKey() + ",ELEMENT," + ElementKey() + ",1,1,-,-");
    const std::string ident =
        Query("SELECT IDENT FROM JOBSERVER WHERE ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'");
    // Seconds, a two-digit counter and the first three letters of the site (DEMO).
    EXPECT_EQ(ident.size(), 15u) << ident;
    EXPECT_TRUE(ident.ends_with("DEM")) << ident;
    EXPECT_EQ(Query("SELECT SHORT_DESC FROM JOBSERVER WHERE IDENT = " + Literal(ident))
                  .substr(0, ident.size()),
              ident);
    EXPECT_EQ(Poll(session, TouchKey()), 0);
    EXPECT_EQ(Status(ident), "Job04");
    EXPECT_TRUE(std::filesystem::exists("job-" + ident + ".done"));
}

TEST_P(JobCreate, ChoosesTheJobTypeByNameAutomaticallyOrByTheUser) {
    CVANTRELUser& session = LogIn("");
    EXPECT_EQ(Create(session, "-seleonly -auto -selected=JT"), 0);
    EXPECT_EQ(session.GetEnvString("JT"), "TOUCH");
    EXPECT_EQ(Jobs(), "0") << "only selected";
    EXPECT_EQ(Create(session, "NOSUCHTYPE -auto"), 0) << "the one applicable type";
    EXPECT_EQ(Jobs(), "1");
    AddJobType("SECOND");
    AddJobType("NEVER", "isEtype(\"NO.SUCH.TYPE\")");
    // The list is a job-clock minute old before it is read again.
    platform::os::SetJobSecondLength(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    EXPECT_EQ(Create(session, "-silent"), 14);
    EXPECT_EQ(Create(session, "NEVER -silent"), 14) << "its condition does not hold";
    EXPECT_TRUE(m_client->CallsOf("Choice").empty());
    EXPECT_TRUE(Messages("MessageBox").empty());
    m_client->ScriptNumber("Choice", 1);
    EXPECT_EQ(Create(session, "-selected:JT", "Which one?"), 0);
    ASSERT_EQ(m_client->CallsOf("Choice").size(), 1u);
    const auto choice = m_client->CallsOf("Choice").front();
    EXPECT_EQ(session.GetEnvString("JT"), "SECOND") << "sorted by description";
    EXPECT_NE(std::find(choice.args.begin(), choice.args.end(), "Which one?"), choice.args.end());
    // The first list preselects nothing; the next one the job type chosen before.
    EXPECT_EQ(std::vector<std::string>(choice.args.begin() + 3, choice.args.end()),
              (std::vector<std::string>{"0", "0"}));
    m_client->ScriptNumber("Choice", -1);
    EXPECT_EQ(Create(session, ""), 12);
    ASSERT_EQ(m_client->CallsOf("Choice").size(), 2u);
    const auto again = m_client->CallsOf("Choice").back();
    EXPECT_EQ(std::vector<std::string>(again.args.begin() + 3, again.args.end()),
              (std::vector<std::string>{"1", "-1"}));
    EXPECT_EQ(Jobs(), "2");
    EXPECT_EQ(Create(session, "SECOND"), 0);
    EXPECT_EQ(Jobs(), "3");
}

// The job type chosen is remembered by its key: preselected where the element's list holds it,
// and none is where the list lacks it, so a client that takes only a preselection makes no job.
// "Export demo 2" has a list as long as that of "Status demo" with another type where the chosen
// one stood: its place is no preselection.
TEST_P(JobCreate, TheJobTypeChosenIsPreselectedOnlyWhereItFits) {
    AddJobType("DRAWINGS", "isEtype(\"DEMO.DRAWING\")");
    AddJobType("SECONDPART", "aeq(\"#(NAME)\", \"Export demo 2\")");
    CVANTRELUser& session = LogIn("");
    struct Case {
        const char* element;
        LONG answer;
        LONG result;
        std::vector<std::string> sent; // the list, the start and the preselection
    };
    const Case kCases[] = {
        {"Status demo", 1, 0, {"DRAWINGS", "0", "0"}},
        {"Export demo 1", -1, 12, {"TOUCH", "0", "0"}},
        {"Export demo 2", -1, 12, {"SECONDPART", "0", "0"}},
        {"Status demo", -1, 12, {"DRAWINGS", "1", "-1"}},
    };
    for (const Case& c : kCases) {
        m_client->ScriptNumber("Choice", c.answer);
        LONG result = -12345;
        EXPECT_EQ(session.CallFunction(B(ElementKey(c.element)), B("___JobCreate"), B(""), B(""),
                                       &result),
                  S_OK);
        EXPECT_EQ(result, c.result) << c.element;
        const std::vector<std::string> args = m_client->CallsOf("Choice").back().args;
        ASSERT_EQ(args.size(), 5u) << c.element;
        // The last entry's type, then what the list was sent with.
        const std::string list = args[0].substr(0, args[0].size() - 2);
        EXPECT_EQ((std::vector<std::string>{list.substr(list.rfind('\n') + 1, c.sent[0].size()),
                                            args[3], args[4]}),
                  c.sent)
            << c.element << "\n"
            << args[0];
    }
    EXPECT_EQ(Query("SELECT j.IDENT FROM JOBSERVER j, JOBSERVER e WHERE j.QELKEY = "
                    "e.JOBTYPE_QELKEY AND e.ENTITY_TYPE = 'QEL.JOBSERVER.EXEC'"),
              "DRAWINGS")
        << "one job";
}

TEST_P(JobCreate, RefusalsAndTheirMessages) {
    AddJobType("NOCOMMAND", "", "");
    AddJobType("FAILING", "", "___Return_1");
    CVANTRELUser& session = LogIn("");
    EXPECT_EQ(Create(session, "TOUCH", "", false), 11);
    LONG result = 0;
    VTL_DB_WD* none = nullptr;
    result = session.GetInternalFunctions()->Find("___JobCreate")->Execute(none, "TOUCH", "");
    EXPECT_EQ(result, -2);
    // A job type without create command and without the hook inserts nothing, nor does one
    // whose create command fails.
    EXPECT_EQ(Create(session, "NOCOMMAND"), -99);
    EXPECT_EQ(Create(session, "FAILING"), 1);
    EXPECT_EQ(Jobs(), "0");
    Run("DELETE FROM JOBSERVER");
    platform::os::SetJobSecondLength(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    EXPECT_EQ(Create(session, "TOUCH"), 10);
    EXPECT_EQ(Create(session, "TOUCH -silent"), 10);
    const std::vector<std::string> shown = Messages("MessageBox");
    ASSERT_FALSE(shown.empty());
    // The shipped dictionary's text, not its id.
    EXPECT_EQ(shown.back().find("JOBS802"), std::string::npos) << shown.back();
    EXPECT_NE(shown.back().find("No valid JobType found"), std::string::npos) << shown.back();
}

// A job type whose record cannot be read is not known to apply: no type is offered and the
// call says why, instead of a list that holds it unchecked.
TEST_P(JobCreate, AJobTypeThatCannotBeReadMakesNoListOfApplicableTypes) {
    AddJobType("UNREADABLE");
    ASSERT_EQ(testsupport::MakeUnreadableRow(m_made.database_file, "JOBSERVER",
                                             std::to_string(m_nextKey - 1)),
              SQLITE_OK);
    CVANTRELUser& session = LogIn("");
    EXPECT_EQ(Create(session, "-silent"), 10);
    EXPECT_EQ(Jobs(), "0");
    const std::vector<std::string> lines = testsupport::LogMessages(3814);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be read"), std::string::npos) << lines[0];
}

// A job row the database refuses is told with the database's reason, never as memory running out.
TEST_P(JobCreate, ARefusedJobWriteSaysWhy) {
    CVANTRELUser& session = LogIn("");
    platform::os::SetJobSecondLength(std::chrono::milliseconds(1));
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse",
                                               "BEFORE INSERT ON JOBSERVER"),
              SQLITE_OK);
    const std::string keysBefore = Query("SELECT QELKEY FROM QELKEY");
    EXPECT_NE(Create(session, "TOUCH"), 0);
    EXPECT_EQ(Jobs(), "0");
    // A refusal that is no taken ident is answered at once, not tried again with new keys.
    EXPECT_LE(std::stod(Query("SELECT QELKEY FROM QELKEY")) - std::stod(keysBefore), 2.0);
    EXPECT_EQ(testsupport::LogMessages(3813).size(), 1u);
    const std::vector<std::string> shown = Messages("MessageBox");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().find("out of memory"), std::string::npos) << shown.back();
    EXPECT_NE(shown.back().find("refused by the test"), std::string::npos) << shown.back();
}

// The job row and its log row are one write: a log row the database refuses leaves no job, and
// the call answers the refusal.
TEST_P(JobCreate, AJobWhoseLogRowIsRefusedIsNoJob) {
    CVANTRELUser& session = LogIn("");
    ASSERT_EQ(testsupport::MakeRefusingTrigger(m_made.database_file, "refuse_log",
                                               "BEFORE INSERT ON VTL_LOG WHEN NEW.LOG_SOURCE = "
                                               "'VTL_DB_INSERT'"),
              SQLITE_OK);
    EXPECT_NE(Create(session, "TOUCH"), 0);
    EXPECT_EQ(Jobs(), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_DB_INSERT'"), "0");
    ASSERT_EQ(testsupport::DropRefusingTrigger(m_made.database_file, "refuse_log"), SQLITE_OK);
    EXPECT_EQ(Create(session, "TOUCH"), 0);
    EXPECT_EQ(Jobs(), "1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM VTL_LOG WHERE LOG_SOURCE = 'VTL_DB_INSERT'"), "1");
}

TEST_P(JobCreate, IdentsCountWithinASecondAndAClashIsRetried) {
    CVANTRELUser& session = LogIn("");
    session.GetEnvironment().put("JobIdentPostfix=ab c ");
    CJobCreate_PubFunc& function = Function(session);
    const std::string first = function.NextIdent();
    const std::string second = function.NextIdent();
    ASSERT_EQ(first.size(), 14u) << first;
    EXPECT_EQ(first.substr(12), "ab") << "three characters, the trailing blank removed";
    session.GetEnvironment().put("JobIdentPostfix=X");
    if (first.substr(0, 10) == second.substr(0, 10)) {
        EXPECT_EQ(std::stoi(second.substr(10, 2)), (std::stoi(first.substr(10, 2)) + 1) % 100);
    }
    // Every ident the next call could make in the next seconds is taken but the later ones.
    const long long now = std::stoll(second.substr(0, 10));
    int counter = std::stoi(second.substr(10, 2));
    for (long long s = now; s <= now + 2; ++s)
        for (int c : {counter + 1, 1})
            AddJob(
                {.ident = std::to_string(s) + (c < 10 ? "0" : "") + std::to_string(c % 100) + "X",
                 .status = "Job04"});
    EXPECT_EQ(Create(session, "TOUCH"), 0);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM JOBSERVER WHERE STATUSKEY = 'Job01'"), "1");
    // The description is built again with the ident the job was stored under (the ident as its
    // field holds it, padded to the field's width).
    const std::string stored = Query("SELECT IDENT FROM JOBSERVER WHERE STATUSKEY = 'Job01'");
    const std::string description =
        Query("SELECT SHORT_DESC FROM JOBSERVER WHERE STATUSKEY = 'Job01'");
    EXPECT_TRUE(
        std::regex_match(description, std::regex(stored + " * - Touches a file for the element")))
        << description;
}

TEST_P(JobCreate, TheJobTypeListOutlivesItsFirstSession) {
    {
        CComPtr<CVANTRELUser> first = Session(m_made.ini_file);
        ASSERT_EQ(Login(*first, "DEMO", m_made.demo_password), S_OK);
        LONG result = 0;
        first->CallFunction(B(ElementKey()), B("___JobCreate"), B("-auto"), B(""), &result);
        EXPECT_EQ(result, 0);
    }
    CVANTRELUser& second = LogIn("");
    EXPECT_EQ(Create(second, "-auto"), 0);
    EXPECT_EQ(Jobs(), "2");
}

TEST_P(JobCreate, StartJobServerAndTheJobServerDialog) {
    CVANTRELUser& office = LogIn("");
    LONG result = 0;
    EXPECT_EQ(office.CallFunction(B(""), B("___JobServer"), B(""), B(""), &result), S_OK);
    EXPECT_EQ(result, -10);
    ASSERT_FALSE(Messages("MessageBox").empty());
    EXPECT_EQ(Messages("MessageBox").back().find("JOBS806"), std::string::npos);
    EXPECT_NE(Messages("MessageBox").back().find("als JobServer gestartet"), std::string::npos);

    CVANTRELUser& server = LogIn();
    m_client->ScriptNumber("Command", 7);
    EXPECT_EQ(server.CallFunction(B(""), B("___JobServer"), B(""), B(""), &result), S_OK);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(m_client->CallsOf("Command").back().args[0], "OpenDlgJobserver");
    for (const char* keys : {"7", "7"}) {
        EXPECT_EQ(server.CallFunction(B(""), B("___StartJobServer"), B(keys), B(""), &result),
                  S_OK);
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(testsupport::LogMessages(1).size(), 1u) << "the second start is suppressed";
    EXPECT_EQ(server.GetEnvString("JobServerRunning"), "1");
    EXPECT_EQ(server.CallFunction(B(""), B("___StartJobServer"), B(""), B(""), &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(server.GetEnvString("JobServerRunning"), "0");
    EXPECT_EQ(server.CallFunction(B(""), B("___StartJobServer"), B("1) OR (1=1"), B(""), &result),
              S_OK);
    EXPECT_EQ(result, -1);
}

INSTANTIATE_TEST_SUITE_P(Personalities, JobCreate, testing::Bool(), jobtest::PersonalityName);

} // namespace
