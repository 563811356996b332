/*
 * Checks how a session settles on its role as office, job server, replicator or web server, from
 * its start options, its environment and the name of the running program. WithRole builds a
 * session up to the point where the role is decided, and the tests then compare the published
 * variables, the role object's answers and the conflict messages. Those messages are read from
 * errlog.err in the working directory, a file the sessions share, so a test that counts them has
 * to remove it first. The program name belongs to the process, so that part runs a copied helper
 * program.
 */
#include "script/vtl_db_wd.h"
#include "session/application_role.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Both kinds of message carry this code in the error log, two switches that exclude each other and
// a switch refused because of the user account, so one count covers them.
constexpr int kRoleConflict = 2050;
constexpr const char* kOfficeJobServer = "-Office and -JobServer can't be used together";
constexpr const char* kOfficeRepl = "-Office and -Repl can't be used together";
constexpr const char* kReplJobServer = "-Repl and -JobServer can't be used together";
constexpr const char* kUserAccount = "-Repl / -JobServer can't be used as Office - User";

// A session started with the options whose role was decided after the statements ran.
CComPtr<CVANTRELUser> WithRole(const std::string& options, const char* statements = "") {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->SetStartOptions(options.c_str());
    session->InitStartupEnvironment();
    // Splits the statements at semicolons. For "FORCE_OFFICE_USER=2;FORCE_OFFICE_GROUP=1" the
    // first statement has 19 characters and p moves on by 20. After the last statement there is no
    // separator to step over, so p stops on the terminating zero instead of passing it.
    for (const char* p = statements; *p;) {
        const std::string statement(p, std::strcspn(p, ";"));
        session->GetEnvironment().exec(statement.c_str());
        p += statement.size() + (p[statement.size()] ? 1 : 0);
    }
    // Has to come after the statements, as the FORCE_OFFICE_ variables must be set when the role
    // is decided.
    session->GetApplicationRole()->Init(session->GetStartOptions().GetCommandLine());
    return session;
}

// The role as the four published variables, "JOR W" style: office, job server, replicator, web.
std::string Published(CVANTRELUser& session) {
    std::string flags;
    // The order of the names gives each digit its place: "1001" is an office that is also a web
    // server.
    for (const char* name : {"IsOffice", "IsJobServer", "IsReplicator", "isWebServer"})
        flags += session.GetEnvString(name);
    return flags;
}

// Positions of the texts in the error log, in order; npos for a missing one.
std::vector<std::size_t> Positions(const std::vector<const char*>& texts) {
    // Without a log file the text is empty and each search gives npos, so a case that expects a
    // message fails in its check and not while reading.
    const std::string log = fs::exists("errlog.err") ? testsupport::ReadFile("errlog.err") : "";
    std::vector<std::size_t> found;
    for (const char* text : texts)
        found.push_back(log.find(text));
    return found;
}

TEST(ApplicationRole, SwitchesConflictsAndOverrides) {
    struct Case {
        const char* options;
        const char* statements;
        const char* want; // IsOffice, IsJobServer, IsReplicator, isWebServer
        std::vector<const char*> logged;
    };
    // Of two exclusive switches the later one wins: "-office -jobserver" gives 0100, the reverse
    // 1000. Web goes with office in either order, but with the replicator only when -repl comes
    // last: "-web -repl" gives 0011, "-repl -web" 0001 and no message. FORCE_OFFICE_USER goes
    // before FORCE_OFFICE_GROUP, so the value 2 switches office off although the group says 1,
    // while a blank value leaves the decision to the group.
    const Case kCases[] = {
        {"", "", "0000", {}},
        {"-office -jobserver", "", "0100", {kOfficeJobServer}},
        {"-jobserver -OFFICE", "", "1000", {kOfficeJobServer}},
        {"-jobserver=start", "", "0100", {}},
        {"-repl -web", "", "0001", {}},
        {"-web -repl", "", "0011", {}},
        {"-web -office", "", "1001", {}},
        {"-replicator", "", "0010", {}},
        {"-office -repl -jobserver", "", "0100", {kOfficeJobServer, kOfficeRepl, kReplJobServer}},
        {"-offices -webserver office", "", "0000", {}},
        {"-office", "FORCE_OFFICE_USER=0", "0000", {}},
        {"", "FORCE_OFFICE_USER=1", "1000", {}},
        {"-office", "FORCE_OFFICE_USER=2;FORCE_OFFICE_GROUP=1", "0000", {}},
        {"-jobserver", "FORCE_OFFICE_USER= ;FORCE_OFFICE_GROUP=1", "1000", {kUserAccount}},
        {"-web -repl", "FORCE_OFFICE_GROUP=1", "1001", {kUserAccount}},
        {"-repl -web", "FORCE_OFFICE_GROUP=1", "1001", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.options) + " / " + c.statements);
        fs::remove("errlog.err");
        CComPtr<CVANTRELUser> session = WithRole(c.options, c.statements);
        const CApplicationRole& role = *session->GetApplicationRole();
        EXPECT_EQ(Published(*session), c.want);
        // The getters are held against the same text as the variables, so the two ways of asking
        // for the role cannot drift apart.
        const std::string flags =
            std::string(role.IsOffice() ? "1" : "0") + (role.IsJobServer() ? "1" : "0") +
            (role.IsReplicator() ? "1" : "0") + (role.IsWebServer() ? "1" : "0");
        EXPECT_EQ(flags, c.want);
        // The count catches messages nobody expects; the positions below catch missing ones and a
        // wrong order.
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", kRoleConflict),
                  static_cast<int>(c.logged.size()));
        const std::vector<std::size_t> at = Positions(c.logged);
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_NE(at[i], std::string::npos) << c.logged[i];
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << c.logged[i];
            }
        }
    }
    // The conflict line keeps its line breaks, each followed by six tabs.
    WithRole("-office -jobserver");
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("parameters !\n\t\t\t\t\t\t -Office and -JobServer can't be used "
                        "together !\n\t\t\t\t\t\t Only the last parameter was accepted !"),
              std::string::npos);
}

TEST(ApplicationRole, PublishedVariablesAreReadOnlyAndJobServerRunningIsForced) {
    CComPtr<CVANTRELUser> session = WithRole("-office");
    QELENV& env = session->GetEnvironment();
    // A non-zero result means that the assignment was refused, and the next check shows that the
    // value stayed.
    EXPECT_NE(env.exec("IsOffice=0"), 0);
    EXPECT_EQ(session->GetEnvString("IsOffice"), "1");
    CApplicationRole& role = *session->GetApplicationRole();
    env.exec("JobServerRunning=0");
    // Starts from a write-protected 0, so the setter has to get past the protection. Afterwards
    // the variable must be read-only and exported again, and a second call must still be able to
    // change it.
    env.setReadonly("JobServerRunning");
    EXPECT_EQ(role.SetJobServerRunning(true), 0);
    EXPECT_EQ(session->GetEnvString("JobServerRunning"), "1");
    EXPECT_TRUE(role.IsJobServerRunning());
    EXPECT_EQ(env.isReadonly("JobServerRunning"), 1);
    EXPECT_EQ(env.isExport("JobServerRunning"), 1);
    EXPECT_EQ(role.SetJobServerRunning(false), 0);
    EXPECT_EQ(session->GetEnvString("JobServerRunning"), "0");
}

TEST(ApplicationRole, LocationAndEngineeringTypes) {
    CComPtr<CVANTRELUser> session = WithRole("");
    const CApplicationRole& role = *session->GetApplicationRole();
    // While LOCATION is unset no place matches, not even the empty name. Once set, the whole name
    // is compared without regard to case.
    EXPECT_FALSE(role.IsLocation("HAMBURG"));
    EXPECT_FALSE(role.IsLocation(""));
    session->GetEnvironment().exec("LOCATION=Hamburg");
    EXPECT_TRUE(role.IsLocation("HAMBURG"));
    EXPECT_FALSE(role.IsLocation("Hamburg2"));
    EXPECT_FALSE(role.IsLocation(nullptr));
    struct Case {
        const char* type;
        bool want;
    };
    // Whole type names count, in either case: "qel.part" is an engineering type, "QEL.PART.X"
    // below it and "QEL.DOC" above "QEL.DOC.ENG" are not.
    const Case kCases[] = {{"QEL.DOC.ENG", true}, {"qel.part", true},    {"QEL.DOC.OFF", false},
                           {"QEL.DOC", false},    {"QEL.PART.X", false}, {"", false},
                           {nullptr, false}};
    for (const Case& c : kCases)
        EXPECT_EQ(role.IsEngineeringDocType(c.type), c.want) << (c.type ? c.type : "(null)");
}

TEST(ApplicationRole, ConditionFunctionsAnswerForTheirOwnSession) {
    // The three sessions live side by side, so a condition answered from state shared by the
    // process would give the wrong role for at least one of them.
    CComPtr<CVANTRELUser> office = WithRole("-office -web");
    CComPtr<CVANTRELUser> jobServer = WithRole("-jobserver");
    CComPtr<CVANTRELUser> replicator = WithRole("-repl");
    struct Case {
        CVANTRELUser* session;
        const char* condition;
        int want;
    };
    const Case kCases[] = {
        {office, "isOffice()", 1},         {office, "isWebServer()", 1},
        {office, "isJobServer()", 0},      {office, "isOffice() && !isWebServer()", 0},
        {jobServer, "isJobServer()", 1},   {jobServer, "isOffice() || isReplicator()", 0},
        {replicator, "isReplicator()", 1}, {replicator, "isWebServer()", 0},
        {nullptr, "isOffice()", 0},
    };
    for (const Case& c : kCases) {
        VTL_DB_WD context;
        // Ties the condition functions to this session. With a null session isOffice() answers 0
        // instead of failing.
        context.setCU(c.session);
        EXPECT_EQ(context.checkCondition(c.condition), c.want) << c.condition;
    }
}

// The helper program run under a file name of its own: its published role.
std::string RoleOfProgramNamed(const std::string& name, const std::string& options) {
    // The helper is expected in the folder of the test program itself, found through the link to
    // the running executable, so the working directory does not matter.
    const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "role_probe";
    const fs::path copy = fs::current_path() / name;
    // Several checks use the same name, so an earlier copy may still be there.
    fs::copy_file(probe, copy, fs::copy_options::overwrite_existing);
    // The quotes keep names with spaces together, and the redirection replaces the output of the
    // run before.
    const std::string command = "'" + copy.string() + "' " + options + " > probe.out";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return testsupport::ReadFile("probe.out");
}

// The name counts without regard to case or the number of spaces, and text may follow it, but the
// order of the words matters. It decides just when no argument is given: even "X=1", which is no
// role switch, leaves IsOffice at 0.
TEST(ApplicationRole, OfficeRoleFromTheProgramName) {
    EXPECT_NE(RoleOfProgramNamed("Quendarix Office", "").find("IsOffice=1"), std::string::npos);
    EXPECT_NE(RoleOfProgramNamed("quendarix   OFFICE-client", "").find("IsOffice=1"),
              std::string::npos);
    EXPECT_NE(RoleOfProgramNamed("Quendarix Office", "X=1").find("IsOffice=0"), std::string::npos);
    EXPECT_NE(RoleOfProgramNamed("Quendarix Office", "-repl")
                  .find("IsOffice=0\nIsJobServer=0\n"
                        "IsReplicator=1"),
              std::string::npos);
    EXPECT_NE(RoleOfProgramNamed("Quendarix", "").find("IsOffice=0"), std::string::npos);
    EXPECT_NE(RoleOfProgramNamed("Office Quendarix", "").find("IsOffice=0"), std::string::npos);
}

} // namespace
