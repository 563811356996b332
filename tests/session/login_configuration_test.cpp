/*
 * Logs users in on databases made by the set-up tool and checks the configuration each session
 * ends up with. The parameterized tests run once per database personality and share a fixture that
 * adds groups and users through an administrative connection. One follows successful logins down
 * to their profile layers and component tree, one damages a new database before each login and
 * compares the log with the message box, and one searches the log files for the database password.
 * The last test needs no database and covers only the building of the profile name.
 */
#include "session/vantrel_user.h"

#include "base/product_identity.h"
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "database/user_rows.h"
#include "login_on_database.h"
#include "session/user_profile_name.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using dbtest::Literal;
using testsupport::ReadFile;

// The top bit is clear, so SUCCEEDED would accept this result although the login has ended; it has
// to be compared by value.
constexpr HRESULT kNoConfiguration = static_cast<HRESULT>(0x50000004);

// The profile names of the session's layers, its own profile first.
std::vector<std::string> LayerNames(Configuration& configuration) {
    std::vector<std::string> names;
    for (const int profile : configuration.GetProfileLayers().GetProfiles())
        names.push_back(configuration.GetProfileManager().GetProfileName(profile));
    return names;
}

// The names of the components below "QEL:vuv" as the session's own layer sees them.
std::set<std::string> ProfileRootChildren(Configuration& configuration) {
    // A missing root or "QEL:vuv" gives an empty set, so the caller's comparison fails with a
    // readable difference instead of a null access. The set also makes the result independent of
    // the order of the children.
    std::set<std::string> names;
    CConfigComponent* root = configuration.GetRoot();
    if (!root)
        return names;
    CConfigComponent* vuv = root->FindChildComponent("QEL:vuv", true, false, 0);
    if (!vuv)
        return names;
    CConfigComponent::ComponentList children;
    vuv->GetChildComponents(children, true, false, 0);
    for (const auto& [key, child] : children)
        names.insert(child->GetName());
    return names;
}

// Logins with the configuration of a database that the set-up tool made with its demo user, on
// the MS SQL personality (false) and the Oracle one (true).
class LoginConfigurationTest : public logintest::LoginOnDatabase,
                               public testing::WithParamInterface<bool> {
protected:
    LoginConfigurationTest() : LoginOnDatabase(GetParam()) {}

    // A group and users in it, each with the plain text of the password stored (the login
    // enciphers it on first use).
    void AddGroup(const std::string& group, const std::vector<std::string>& users) {
        // Groups and users draw their keys from the same counter: for "staff" with bob and ann the
        // group gets 5000, bob 5001 and ann 5002. The group's key is kept because each user row
        // refers to it as ACTIVE_GROUP.
        const int groupKey = m_nextKey++;
        Run("INSERT INTO USER_GROUP (QELKEY, GROUPID) VALUES (" + std::to_string(groupKey) + ", " +
            Literal(group) + ")");
        for (const std::string& user : users)
            Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP) VALUES (" +
                std::to_string(m_nextKey++) + ", " + Literal(user) + ", " + Literal(user + "-pw") +
                ", " + std::to_string(groupKey) + ")");
    }
    // The condition goes into the statement as it stands, so the caller writes its own quotes. The
    // count comes back as text, which spares the callers the numeric type that the provider
    // chooses for COUNT.
    std::string Count(const std::string& where) {
        _RecordsetPtr rows = Admin()->Execute(
            logintest::B("SELECT COUNT(*) FROM CONFIGURATION2 WHERE " + where), nullptr, adCmdText);
        CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        value.ChangeType(VT_BSTR);
        return platform::com::BstrToAnsi(value.bstrVal);
    }

    int m_nextKey = 5000;
};

TEST_P(LoginConfigurationTest, UsersLoadTheirProfileChainAndTheGlobalTree) {
    AddGroup("staff", {"bob", "ann"});
    struct Case {
        std::string user;
        std::string password;
        std::vector<std::string> layers;
    };
    // "Bob" logs in although the row holds "bob", and the layer name is upper case either way.
    // demo comes twice, so that a login also meets a profile that an earlier one has registered.
    const Case kCases[] = {
        {"demo", m_made.demo_password, {"USER:DEMO", "GROUP:DEMO", "GLOBAL"}},
        {"Bob", "bob-pw", {"USER:BOB", "GROUP:STAFF", "GLOBAL"}},
        {"ann", "ann-pw", {"USER:ANN", "GROUP:STAFF", "GLOBAL"}},
        {"demo", m_made.demo_password, {"USER:DEMO", "GROUP:DEMO", "GLOBAL"}},
    };
    const std::set<std::string> kComponents = {"GUIViews",
                                               "Folders",
                                               "FolderStructure",
                                               "DocumentTypes",
                                               "DocumentTypesStructure",
                                               "EntityTypes",
                                               "EntityTypesStructure",
                                               "ApplicationTypes",
                                               "ApplicationTypesStructure",
                                               "Status"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user);
        auto session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*session, c.user, c.password), 0);
        Configuration* configuration = session->GetConfigurationTree();
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(LayerNames(*configuration), c.layers);
        EXPECT_EQ(ProfileRootChildren(*configuration), kComponents);
    }
    // Each group and user is registered once, however often its users log in.
    EXPECT_EQ(Count("PROFILE = 1"), "6");
    // The four cases list twelve layers but only six different names: USER:DEMO, GROUP:DEMO,
    // USER:BOB, GROUP:STAFF, USER:ANN and GLOBAL. That is the number expected above.
    EXPECT_EQ(Count("PROFILE = 1 AND NAME = 'USER:DEMO'"), "1");
    EXPECT_TRUE(m_client->Calls().empty());
}

TEST_P(LoginConfigurationTest, ATableThatCannotBeReadEndsTheLogin) {
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    struct Case {
        const char* name;
        std::string statement;
        const char* user;
        std::string logged;
        std::string shown;
    };
    // Each statement breaks another step: the table is gone, the user's row has no ACTIVE_GROUP,
    // or the rows with PROFILE = 2 are missing. The logged text and the shown text differ on
    // purpose: the log names the profile, as in "(Profil:USER:LONER)", while the box leaves it
    // out, and the check list is indented differently in the two.
    const Case kCases[] = {
        {"no configuration table", "DROP TABLE CONFIGURATION2", "demo",
         "Fatal Error: initializing " + title +
             " 2000 Configuration not successfull\n\t\t\tcheck:\tTable 'CONFIGURATION2' not "
             "empty\n\t\t\t      \tTable 'QELKEY' not empty\n\t\t\t      \tSQL-Procedure "
             "'qel_generate_qelkey' exists\n\t\t\t      \tSQL-Procedure 'qel_get_qelkey_for_cfg' "
             "exists",
         "Fatal Error: initializing " + title +
             " 2000 Configuration not successfull\ncheck:\tTable 'CONFIGURATION2' not empty\n     "
             " \tTable 'QELKEY' not empty\n      \tSQL-Procedure 'qel_generate_qelkey' exists\n   "
             "   \tSQL-Procedure 'qel_get_qelkey_for_cfg' exists"},
        {"a user without active group",
         "INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD) VALUES (6000, 'loner', 'loner-pw')",
         "loner",
         "Fatal Error: reading " + title +
             " 2000 Configuration (Profil:USER:LONER) not successfull",
         "Fatal Error: reading " + title + " 2000 Configuration not successfull"},
        {"no global tree", "DELETE FROM CONFIGURATION2 WHERE PROFILE = 2", "demo",
         "Fatal Error: reading " + title + " 2000 Configuration (Profil:USER:DEMO) not successfull",
         "Fatal Error: reading " + title + " 2000 Configuration not successfull"},
    };
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A database of its own for each case.
        tools::DatabaseSetup setup;
        // The index gives the folders case0, case1 and case2, so the damage done for one case
        // cannot reach the next.
        setup.folder =
            (std::filesystem::current_path() / ("case" + std::to_string(index++))).string();
        setup.oracle = GetParam();
        setup.demo_user = "demo";
        setup.key_file = m_made.key_file;
        const tools::DatabaseSetupResult made = tools::CreateDatabase(setup);
        _ConnectionPtr admin;
        admin.CreateInstance("ADODB.Connection");
        admin->Open(logintest::B(made.connect_string), logintest::B(made.login),
                    logintest::B(made.password), adOptionUnspecified);
        // Has to run after the set-up and before the login, so that the login finds a database
        // that was complete except for this one change.
        admin->Execute(logintest::B(c.statement), nullptr, adCmdText | adExecuteNoRecords);
        // The log is removed so that the count of 1 below covers this case alone. For a file that
        // does not exist, remove returns false and does not throw.
        std::filesystem::remove("errlog.err");
        m_client->ClearCalls();

        auto session = Session(made.ini_file);
        // The set-up returns demo's password with its result, while loner's is the plain text in
        // the case's own INSERT.
        const std::string password =
            std::string(c.user) == "demo" ? made.demo_password : std::string("loner-pw");
        EXPECT_EQ(Login(*session, c.user, password), kNoConfiguration);
        const std::string log = ReadFile("errlog.err");
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 2000), 1) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        const auto boxes = m_client->CallsOf("MessageBox");
        // An ASSERT, because boxes[0] is read next; a failure here leaves the test and skips the
        // remaining cases.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].args[0], c.shown);
        EXPECT_EQ(log.find(made.password), std::string::npos) << "the connect string is logged";
    }
}

TEST_P(LoginConfigurationTest, TheConnectStringReachesNoTraceOrLog) {
    auto session = Session(m_made.ini_file);
    // Set before the login, since the lines looked for below are traced while the login loads the
    // configuration.
    session->GetEnvironment().put("_DB_TRACE_=65535");
    ASSERT_EQ(Login(*session, "demo", m_made.demo_password), 0);
    const std::string trace = ReadFile("dbms_log.txt");
    // These lines prove that the login was traced at all; without them an empty trace would pass
    // the search for the password.
    for (const char* line : {"Finished initializing Configuration", "Start reading from Database",
                             "Finished reading from Database"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    for (const char* file : {"dbms_log.txt", "errlog.err", "dw_error.err"})
        EXPECT_EQ(ReadFile(file).find(m_made.password), std::string::npos) << file;
}

// Bool() runs each test with false and then true, and the generator turns these into the suffixes
// MSSql and Oracle, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Personalities, LoginConfigurationTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST(UserProfileNameTest, NamesTheUserInUpperCaseOrNothing) {
    struct Case {
        const char* assignment; // null: USERID unset
        const char* want;
    };
    // 0xFC and 0xDC are the small and capital u umlaut in Windows-1252, so upper-casing has to
    // reach beyond ASCII. The apostrophe stays single, as the name is not yet quoted for SQL. An
    // empty USERID gives the same empty result as an unset one, not a bare "USER:".
    const Case kCases[] = {
        {"USERID=demo", "USER:DEMO"},
        {"USERID=M\xFCller", "USER:M\xDCLLER"},
        {"USERID=d'arcy", "USER:D'ARCY"},
        {"USERID=", ""},
        {nullptr, ""},
    };
    for (const Case& c : kCases) {
        QELENV environment;
        if (c.assignment)
            environment.put(c.assignment);
        EXPECT_EQ(session::UserProfileName(environment), c.want)
            << (c.assignment ? c.assignment : "(unset)");
    }
}

} // namespace
