/*
 * Checks what component objects do to stored profiles when users work in logged-in sessions on a
 * database, once for each of two database personalities. A typical test logs in, fetches a
 * component from the session's tree, changes it, and then calls Save, Publish, Purge or
 * RestoreDefaults. The effect is observed from a new login, from the session of another user in
 * the same group, or by counting rows in the database. Sessions are closed by leaving a block, so
 * a later login has to rely on what was stored.
 */
#include "configuration/configuration_component.h"

#include "config_objects.h"
#include "configuration/configuration.h"
#include "configuration/configuration_lock.h"
#include "session/login_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using objtest::B;
using objtest::Child;
using objtest::Get;
using objtest::NameOf;
using Strings = std::vector<std::string>;

// Logged-in sessions of the set-up tool's demo user and of "pat", a second user of the demo
// group, on the MS SQL personality (false) and the Oracle one (true).
class ConfigObjectsSessionTest : public logintest::LoginOnDatabase,
                                 public testing::WithParamInterface<bool> {
protected:
    ConfigObjectsSessionTest() : LoginOnDatabase(GetParam()) {}

    // The base set-up has to come first, since the insert needs its database. The new user's
    // active group is looked up from the DEMO row, which makes both users members of one group and
    // lets them see each other's published data.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        // The login enciphers a plain password on first use.
        Run("INSERT INTO VTL_USER (QELKEY, USERID, PASSWORD, ACTIVE_GROUP) VALUES (5000, 'pat', "
            "'pat-pw', (SELECT QELKEY FROM USER_GROUP WHERE GROUPID = 'DEMO'))");
    }
    CComPtr<CVANTRELUser> Demo() { return LogIn("demo", m_made.demo_password); }
    CComPtr<CVANTRELUser> Pat() { return LogIn("pat", "pat-pw"); }
    // Opens a new session on each call. A failed login is reported but doesn't stop the test here,
    // because the fatal assertions can't be used in a function that returns a value.
    CComPtr<CVANTRELUser> LogIn(const std::string& user, const std::string& password) {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
        EXPECT_EQ(Login(*session, user, password), 0) << user;
        EXPECT_NE(session->GetConfigurationTree(), nullptr) << user;
        return session;
    }
    // The object of the session's "QEL:vuv", and of "Folders" below it.
    static CComPtr<IConfigurationComponent> Vuv(CVANTRELUser& session) {
        Configuration& configuration = *session.GetConfigurationTree();
        // Held while the component is looked up and wrapped. The return value is built before the
        // lock is released, so the raw component pointer is not used outside it.
        configuration::ConfigurationLock lock(configuration.GetCriticalSection());
        return objtest::Wrap(
            configuration.GetRoot()->FindChildComponent("QEL:vuv", true, false, 0));
    }
    static CComPtr<IConfigurationComponent> Folders(CVANTRELUser& session) {
        return Child(Vuv(session), "Folders");
    }
    // The rows of the session's own profile that carry the name.
    std::string OwnRows(CVANTRELUser& session, const std::string& name) {
        // Layer 0 is the user's own profile, and this turns it into the profile number stored in
        // the table. Rows of the group or global profile are therefore not counted.
        const int profile = session.GetConfigurationTree()->GetProfileLayers().GetProfile(0);
        _RecordsetPtr rows = Admin()->Execute(
            B("SELECT COUNT(*) FROM CONFIGURATION2 WHERE PROFILE = " + std::to_string(profile) +
              " AND NAME = '" + name + "'"),
            nullptr, adCmdText);
        // The numeric type of a COUNT depends on the database provider, so the value is converted
        // to text. Callers compare with "0" or "1".
        CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        value.ChangeType(VT_BSTR);
        return platform::com::BstrToAnsi(value.bstrVal);
    }
    // Gives GROUP:DEMO the attribute of Folders, published from the demo user's profile.
    void GroupDefines(const std::string& name, const std::string& value) {
        // The session ends with this function, so tests that log in afterwards read the published
        // definition from the database. A failed assertion leaves only this helper; the calling
        // test continues.
        CComPtr<CVANTRELUser> demo = Demo();
        CComPtr<IConfigurationComponent> folders = Folders(*demo);
        ASSERT_EQ(folders->SetAttribute(B(name), B(value), VARIANT_FALSE), S_OK);
        ASSERT_EQ(folders->Publish(), S_OK);
    }
    // Unlike GroupDefines this ends in Save, which keeps the change in the user's own profile,
    // where OwnRows can count it.
    void UserSets(CVANTRELUser& session, const std::string& name, const std::string& value) {
        CComPtr<IConfigurationComponent> folders = Folders(session);
        ASSERT_EQ(folders->SetAttribute(B(name), B(value), VARIANT_FALSE), S_OK);
        ASSERT_EQ(folders->Save(VARIANT_FALSE), S_OK);
    }
};

TEST_P(ConfigObjectsSessionTest, AChildMadeThroughTheObjectsIsSeenByTheUsersNextSession) {
    {
        CComPtr<CVANTRELUser> demo = Demo();
        CComPtr<IConfigurationComponent> made;
        ASSERT_EQ(Vuv(*demo)->CreateChild(B("Made"), &made), S_OK);
        ASSERT_EQ(made->SetAttribute(B("color"), B("blue"), VARIANT_FALSE), S_OK);
        ASSERT_EQ(made->SetAttribute(B("size"), B("10"), VARIANT_FALSE), S_OK);
        ASSERT_EQ(made->SetSuper(Folders(*demo)), S_OK);
        ASSERT_EQ(made->put_Abstract(VARIANT_TRUE), S_OK);
        // One Save on the new component has to store all that was set above: the component, both
        // attributes, the super link and the abstract flag.
        ASSERT_EQ(made->Save(VARIANT_FALSE), S_OK);
    }
    CComPtr<CVANTRELUser> again = Demo();
    CComPtr<IConfigurationComponent> made = Child(Vuv(*again), "Made");
    ASSERT_NE(made, nullptr);
    // Supers are ignored so that attributes inherited from Folders don't mix with the two that
    // were stored.
    EXPECT_EQ(objtest::Attributes(made, true), (Strings{"color=blue", "size=10"}));
    CComPtr<IConfigurationComponent> super;
    ASSERT_EQ(made->GetSuper(&super), S_OK);
    EXPECT_EQ(NameOf(super), "Folders");
    VARIANT_BOOL abstract = VARIANT_FALSE;
    EXPECT_EQ(made->get_Abstract(&abstract), S_OK);
    EXPECT_EQ(abstract, VARIANT_TRUE);
    // Save writes to the demo user's profile only, so another member of the group must not see the
    // child. The temporary session lives until the end of this statement, long enough for the
    // lookup.
    EXPECT_EQ(Child(Vuv(*Pat()), "Made"), nullptr);
}

TEST_P(ConfigObjectsSessionTest, PublishGivesTheGroupTheComponentForItsOtherUsers) {
    {
        CComPtr<CVANTRELUser> demo = Demo();
        CComPtr<IConfigurationComponent> shared;
        ASSERT_EQ(Vuv(*demo)->CreateChild(B("Shared"), &shared), S_OK);
        ASSERT_EQ(shared->SetAttribute(B("k"), B("v"), VARIANT_FALSE), S_OK);
        ASSERT_EQ(shared->Publish(), S_OK);
        // Publishing moves the component instead of copying it: no row of that name is left in the
        // user's own profile.
        EXPECT_EQ(OwnRows(*demo, "Shared"), "0");
    }
    CComPtr<CVANTRELUser> pat = Pat();
    CComPtr<IConfigurationComponent> shared = Child(Vuv(*pat), "Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Get(shared, "k"), "v");
    // Starts at a value that is no layer. For the second user the component has to come from layer
    // 1, the group's.
    LONG layer = -9;
    EXPECT_EQ(shared->GetProfile(&layer), S_OK);
    EXPECT_EQ(layer, 1);
}

TEST_P(ConfigObjectsSessionTest, PurgeRemovesEveryGroupMembersChangesOfTheComponent) {
    GroupDefines("view", "group");
    {
        // The second user's change is stored and that session closed before the purge, so the
        // purge has to reach data of a user who has no session open.
        CComPtr<CVANTRELUser> pat = Pat();
        UserSets(*pat, "view", "pat");
        EXPECT_EQ(OwnRows(*pat, "view"), "1");
    }
    CComPtr<CVANTRELUser> demo = Demo();
    UserSets(*demo, "view", "demo");
    EXPECT_EQ(OwnRows(*demo, "view"), "1");

    EXPECT_EQ(Folders(*demo)->Purge(), S_OK);
    // The component is fetched again after the purge rather than through an object from before it.
    // The group's value shows because both own values are gone, while the group's definition
    // stays.
    EXPECT_EQ(Get(Folders(*demo), "view"), "group");
    EXPECT_EQ(OwnRows(*demo, "view"), "0");
    CComPtr<CVANTRELUser> pat = Pat();
    EXPECT_EQ(OwnRows(*pat, "view"), "0");
    EXPECT_EQ(Get(Folders(*pat), "view"), "group");
}

TEST_P(ConfigObjectsSessionTest, RestoreDefaultsShowsTheGroupsDefinitionAgain) {
    GroupDefines("view", "group");
    CComPtr<CVANTRELUser> demo = Demo();
    UserSets(*demo, "view", "mine");
    CComPtr<IConfigurationComponent> folders = Folders(*demo);
    EXPECT_EQ(Get(folders, "view"), "mine");
    EXPECT_EQ(folders->RestoreDefaults(), S_OK);
    EXPECT_EQ(Get(Folders(*demo), "view"), "group");
    // The own rows are counted only after this Save. The line before shows the restored value in
    // the session's tree; the count shows that it reached the database.
    EXPECT_EQ(Folders(*demo)->Save(VARIANT_FALSE), S_OK);
    EXPECT_EQ(OwnRows(*demo, "view"), "0");
}

// A client may hold on to objects longer than to the session. Once the session is gone, component
// objects and iterator entries must answer E_UNEXPECTED instead of reaching into the deleted tree.
TEST_P(ConfigObjectsSessionTest, ObjectsThatOutliveTheirSessionAnswerUnexpected) {
    CComPtr<IConfigurationComponent> folders;
    CComPtr<IConfigurationComponentIterator> children;
    {
        CComPtr<CVANTRELUser> demo = Demo();
        folders = Folders(*demo);
        ASSERT_EQ(Vuv(*demo)->GetComponentIterator(VARIANT_FALSE, &children), S_OK);
    }
    CComBSTR name;
    EXPECT_EQ(folders->get_Name(&name), E_UNEXPECTED);
    EXPECT_EQ(folders->SetAttribute(B("x"), B("y"), VARIANT_FALSE), E_UNEXPECTED);
    EXPECT_EQ(folders->Save(VARIANT_FALSE), E_UNEXPECTED);
    CComPtr<IConfigurationComponent> child;
    EXPECT_EQ(children->get_Component(&child), E_UNEXPECTED);
    EXPECT_EQ(child, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Personalities, ConfigObjectsSessionTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in the test report in place of 0
                             // and 1.
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
