/*
 * Drives the configuration's COM objects against a stored table and checks both what a session
 * shows and which profile's rows hold it. A user's session stacks the user's own profile over the
 * group's and the global one. The tests change objects, have them written by Save or Publish or
 * removed by Purge, and then read the rows or open a further session, which starts from what
 * reached the table. The fixture's store is what the sessions of a test share.
 */
#include "configuration/configuration_component.h"

#include "config_objects.h"
#include "store_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using cfgtest::kAnn;
using cfgtest::kBob;
using cfgtest::kStaff;
using objtest::B;
using objtest::Child;
using objtest::Get;
using objtest::NameOf;
using Strings = std::vector<std::string>;

constexpr const char* kFolders = "/Root/QEL:vuv/Folders";

// Sessions of ANN and BOB (group STAFF, then GLOBAL) and of the group itself on a table that
// holds the global tree /Root/QEL:vuv/Folders.
class ConfigObjectsStoreTest : public testing::TestWithParam<bool> {
protected:
    // The parameter picks the database flavour. The global tree goes in before a session is
    // opened, because the helpers expect QEL:vuv and Folders to exist.
    ConfigObjectsStoreTest() : m_store(GetParam()) { m_store.GlobalTree(); }

    std::unique_ptr<Configuration> Open(const std::string& profile) {
        std::unique_ptr<Configuration> configuration = m_store.Open(profile);
        EXPECT_NE(configuration, nullptr) << profile;
        return configuration;
    }
    // The object of "QEL:vuv" in the configuration.
    static CComPtr<IConfigurationComponent> Vuv(Configuration& configuration) {
        return objtest::Wrap(
            configuration.GetRoot()->FindChildComponent("QEL:vuv", true, false, 0));
    }
    static CComPtr<IConfigurationComponent> Folders(Configuration& configuration) {
        return Child(Vuv(configuration), "Folders");
    }
    // Sets the attribute of Folders in the profile's session and saves.
    void SetFoldersAttribute(const std::string& profile, const std::string& name,
                             const std::string& value) {
        // The session ends with this helper, so the change lives on in the table only. A failing
        // ASSERT leaves just the helper, not the calling test.
        std::unique_ptr<Configuration> session = Open(profile);
        CComPtr<IConfigurationComponent> folders = Folders(*session);
        ASSERT_EQ(folders->SetAttribute(B(name), B(value), VARIANT_FALSE), S_OK);
        ASSERT_EQ(folders->Save(VARIANT_FALSE), S_OK);
    }
    // The table's rows of one profile for the component at the path and below it.
    Strings RowsOf(int profile, const std::string& path) {
        Strings rows;
        for (const std::string& row : m_store.Rows()) {
            // A row reads "3 A /Root/QEL:vuv/Shared/k=v" and its path starts after the second
            // blank: with blanks at 1 and 3, at becomes 4.
            const std::size_t at = row.find(' ', row.find(' ') + 1) + 1;
            // The blank after the number keeps profile 4 from matching a row of profile 40. The
            // path is a plain prefix, so a sibling whose name merely begins the same way would
            // count too.
            if (row.rfind(std::to_string(profile) + " ", 0) == 0 &&
                row.compare(at, path.size(), path) == 0)
                rows.push_back(row);
        }
        return rows;
    }

    cfgtest::StoreTable m_store;
};

TEST_P(ConfigObjectsStoreTest, GetProfileNamesTheFirstLayerThatDefinesTheComponent) {
    {
        std::unique_ptr<Configuration> group = Open("GROUP:STAFF");
        CComPtr<IConfigurationComponent> made;
        ASSERT_EQ(Vuv(*group)->CreateChild(B("GroupMade"), &made), S_OK);
        ASSERT_EQ(made->Save(VARIANT_FALSE), S_OK);
    }
    std::unique_ptr<Configuration> ann = Open("USER:ANN");
    CComPtr<IConfigurationComponent> own;
    // AnnMade is not saved: a component that exists only in the session already counts as defined
    // in the user's layer.
    ASSERT_EQ(Vuv(*ann)->CreateChild(B("AnnMade"), &own), S_OK);
    // The wanted numbers are positions in the session's stack, not the table's profile numbers:
    // STAFF is 1 here, while its rows begin with 3.
    struct Case {
        CComPtr<IConfigurationComponent> object;
        LONG want; // user 0, group 1, global 2
    } cases[] = {
        {Folders(*ann), 2},
        {Child(Vuv(*ann), "GroupMade"), 1},
        {own, 0},
    };
    for (const Case& c : cases) {
        // -9 is no layer, so a call that answers S_OK without filling in the result is noticed.
        LONG profile = -9;
        EXPECT_EQ(c.object->GetProfile(&profile), S_OK);
        EXPECT_EQ(profile, c.want) << NameOf(c.object);
    }
}

TEST_P(ConfigObjectsStoreTest, PublishNeedsAMoreGeneralProfileAndMovesTheComponentThere) {
    std::unique_ptr<Configuration> global = Open("GLOBAL");
    CComPtr<IConfigurationComponent> single;
    ASSERT_EQ(Vuv(*global)->CreateChild(B("Single"), &single), S_OK);
    EXPECT_EQ(single->Publish(), E_FAIL);
    global.reset();

    std::unique_ptr<Configuration> ann = Open("USER:ANN");
    CComPtr<IConfigurationComponent> shared;
    ASSERT_EQ(Vuv(*ann)->CreateChild(B("Shared"), &shared), S_OK);
    ASSERT_EQ(shared->SetAttribute(B("k"), B("v"), VARIANT_FALSE), S_OK);
    // Neither the new component nor k has been saved at this point; Publish itself has to write
    // them into the group's profile.
    ASSERT_EQ(shared->Publish(), S_OK);
    LONG profile = -9;
    EXPECT_EQ(shared->GetProfile(&profile), S_OK);
    EXPECT_EQ(profile, 1);
    // The check covers ANN's whole tree: not even copies of the parents Root and QEL:vuv may stay
    // behind.
    EXPECT_EQ(RowsOf(kAnn, "/Root"), Strings{});
    EXPECT_EQ(RowsOf(kStaff, "/Root/QEL:vuv/Shared"),
              (Strings{"3 A /Root/QEL:vuv/Shared/k=v", "3 C /Root/QEL:vuv/Shared"}));

    std::unique_ptr<Configuration> bob = Open("USER:BOB");
    CComPtr<IConfigurationComponent> seen = Child(Vuv(*bob), "Shared");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(Get(seen, "k"), "v");
}

TEST_P(ConfigObjectsStoreTest, PurgeRemovesEveryMemberOfTheGroupsOwnDefinitions) {
    SetFoldersAttribute("GROUP:STAFF", "view", "group");
    SetFoldersAttribute("USER:ANN", "view", "ann");
    SetFoldersAttribute("USER:BOB", "view", "bob");
    // Makes sure BOB has something to lose; otherwise the empty list after the purge would prove
    // nothing.
    ASSERT_FALSE(RowsOf(kBob, kFolders).empty());

    std::unique_ptr<Configuration> ann = Open("USER:ANN");
    CComPtr<IConfigurationComponent> folders = Folders(*ann);
    EXPECT_EQ(Get(folders, "view"), "ann");
    // Called through ANN's object, yet it reaches BOB's rows as well, because both belong to
    // STAFF. The group's own rows stay.
    EXPECT_EQ(folders->Purge(), S_OK);
    EXPECT_EQ(RowsOf(kAnn, kFolders), Strings{});
    EXPECT_EQ(RowsOf(kBob, kFolders), Strings{});
    EXPECT_EQ(RowsOf(kStaff, kFolders),
              (Strings{"3 A /Root/QEL:vuv/Folders/view=group", "3 C /Root/QEL:vuv/Folders"}));
    EXPECT_EQ(Get(Folders(*ann), "view"), "group");
    // The temporary session lives until the end of the full expression, long enough for Get to
    // read from it.
    EXPECT_EQ(Get(Folders(*Open("USER:BOB")), "view"), "group");
}

TEST_P(ConfigObjectsStoreTest, PurgeAnswersOkWhenNothingIsPurgedAndFailsWhenTheStoreFails) {
    std::unique_ptr<Configuration> ann = Open("USER:ANN");
    CComPtr<IConfigurationComponent> root = objtest::Wrap(ann->GetRoot());
    // Three cases with nothing to remove: the root, a component that only GLOBAL defines, and that
    // same component seen from GLOBAL's own session.
    EXPECT_EQ(root->Purge(), S_OK);
    EXPECT_EQ(Folders(*ann)->Purge(), S_OK);
    std::unique_ptr<Configuration> global = Open("GLOBAL");
    EXPECT_EQ(Folders(*global)->Purge(), S_OK);

    // Renaming the table makes the next statement on it fail. This has to come last, as the store
    // is of no use to a session afterwards.
    cfgtest::RunOnFile(m_store.table().DatabaseFile(),
                       "ALTER TABLE CONFIGURATION2 RENAME TO CONFIGURATION2_GONE");
    EXPECT_EQ(Folders(*ann)->Purge(), E_FAIL);
}

TEST_P(ConfigObjectsStoreTest, RestoreDefaultsShowsTheGroupsDefinitionAgain) {
    SetFoldersAttribute("GROUP:STAFF", "view", "group");
    {
        std::unique_ptr<Configuration> ann = Open("USER:ANN");
        CComPtr<IConfigurationComponent> folders = Folders(*ann);
        CComPtr<IConfigurationComponent> extra;
        ASSERT_EQ(folders->CreateChild(B("extra"), &extra), S_OK);
        ASSERT_EQ(folders->SetAttribute(B("view"), B("mine"), VARIANT_FALSE), S_OK);
        ASSERT_EQ(folders->Save(VARIANT_FALSE), S_OK);
    }
    ASSERT_FALSE(RowsOf(kAnn, kFolders).empty());
    // A new session reads the overrides back from the table, so RestoreDefaults has stored rows to
    // deal with and not just pending changes.
    std::unique_ptr<Configuration> ann = Open("USER:ANN");
    CComPtr<IConfigurationComponent> folders = Folders(*ann);
    EXPECT_EQ(Get(folders, "view"), "mine");
    EXPECT_EQ(folders->RestoreDefaults(), S_OK);
    // Fetched anew to see the layer beneath: view goes from mine to group, and extra, which only
    // ANN had, is gone.
    CComPtr<IConfigurationComponent> shown = Folders(*ann);
    EXPECT_EQ(Get(shown, "view"), "group");
    EXPECT_EQ(Child(shown, "extra"), nullptr);
    EXPECT_EQ(shown->Save(VARIANT_FALSE), S_OK);
    EXPECT_EQ(RowsOf(kAnn, kFolders), Strings{});
}

TEST_P(ConfigObjectsStoreTest, ChangesMadeThroughTheObjectsAreSavedForTheNextSession) {
    {
        std::unique_ptr<Configuration> ann = Open("USER:ANN");
        CComPtr<IConfigurationComponent> made;
        ASSERT_EQ(Vuv(*ann)->CreateChild(B("Made"), &made), S_OK);
        ASSERT_EQ(made->SetAttribute(B("color"), B("blue"), VARIANT_FALSE), S_OK);
        // An empty value has to come back as an attribute with empty text and not vanish, also
        // under Oracle, where the table holds it as NULL.
        ASSERT_EQ(made->SetAttribute(B("size"), B(""), VARIANT_FALSE), S_OK);
        ASSERT_EQ(made->SetSuper(Folders(*ann)), S_OK);
        ASSERT_EQ(made->put_Abstract(VARIANT_TRUE), S_OK);
        ASSERT_EQ(made->Save(VARIANT_FALSE), S_OK);
    }
    std::unique_ptr<Configuration> again = Open("USER:ANN");
    CComPtr<IConfigurationComponent> made = Child(Vuv(*again), "Made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(objtest::Attributes(made, true), (Strings{"color=blue", "size="}));
    CComPtr<IConfigurationComponent> super;
    ASSERT_EQ(made->GetSuper(&super), S_OK);
    EXPECT_EQ(NameOf(super), "Folders");
    VARIANT_BOOL abstract = VARIANT_FALSE;
    EXPECT_EQ(made->get_Abstract(&abstract), S_OK);
    EXPECT_EQ(abstract, VARIANT_TRUE);
    // Nobody else sees the user's own component.
    EXPECT_EQ(Child(Vuv(*Open("USER:BOB")), "Made"), nullptr);
}

// Each test runs twice, and its name ends in MSSql for false and Oracle for true.
INSTANTIATE_TEST_SUITE_P(Personalities, ConfigObjectsStoreTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
