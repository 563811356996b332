/*
 * Checks what saving a loaded configuration tree does to its table and to the pending changes. The
 * save tests fill a StoreTable, open a Configuration on it, change components found by path, call
 * Save and compare the sorted rows or a freshly loaded tree with literals. Layer 0 is the user's
 * own profile and layer 2 the global one, so changing a global component at layer 0 yields rows of
 * profile 4 and leaves those of profile 2 alone. The last tests cover name and value limits, a
 * missing root, progress reports and failing loads.
 */
#include "configuration/config_component.h"
#include "configuration/config_progress.h"
#include "configuration/configuration.h"
#include "store_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using cfgtest::kAnn;
using cfgtest::kGlobal;

// The search starts at the root, so a path leaves the root's own name out: "/QEL:vuv" here is
// "/Root/QEL:vuv" in the listed rows. Callers use the result without a null check, so the path
// must exist in the loaded tree.
CConfigComponent* Find(Configuration& configuration, const std::string& path, int layer = 0) {
    return configuration.GetRoot()->ResolvePath(path, true, false, layer);
}

// Rows() is compared directly with the result, so expected lists can be written in tree order and
// brought into plain string order here.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(ConfigurationSaveTest, WithoutChangesOpensNoConnection) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    // From here on every connection would fail.
    EXPECT_FALSE(configuration->Init(CComBSTR(u"Provider=SQLOLEDB;Data Source=/nonexistent/x;"
                                              u"Initial Catalog=none"),
                                     nullptr, -1, false));
    // The change set is empty, so Save succeeds although the source it was just given cannot be
    // reached.
    EXPECT_TRUE(configuration->Save());
    ASSERT_TRUE(Find(*configuration, "/QEL:vuv/Folders")->SetAttributeValue("x", "1", 0));
    // One pending change is enough to need the connection. The exception must not cost the user
    // the change, which is still pending afterwards.
    EXPECT_ANY_THROW(configuration->Save());
    EXPECT_TRUE(configuration->GetChangeSet().HasChanges());
}

TEST(ConfigurationSaveTest, NewAttributeOnGlobalComponentInsertsItsPathInTheUsersProfile) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    // Layer 0 has no rows yet. Storing this one attribute therefore takes four inserts for profile
    // 4: Root, QEL:vuv and Folders as its path, then colour.
    ASSERT_NE(Find(*configuration, "/QEL:vuv/Folders")->CreateAttribute("colour", "red", false, 0),
              nullptr);
    ASSERT_TRUE(configuration->Save());
    // The paths run along PARENT: each row's parent was keyed before the row was written.
    EXPECT_EQ(table.Rows(), Sorted({"2 C /Root", "2 C /Root/QEL:vuv", "2 C /Root/QEL:vuv/Folders",
                                    "4 C /Root", "4 C /Root/QEL:vuv", "4 C /Root/QEL:vuv/Folders",
                                    "4 A /Root/QEL:vuv/Folders/colour=red"}));
    // A successful save empties the change set, so a further save has nothing to repeat.
    EXPECT_FALSE(configuration->GetChangeSet().HasChanges());
    auto fresh = table.Open("USER:ANN");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(cfgtest::Describe(fresh->GetRoot(), 0),
              cfgtest::Describe(configuration->GetRoot(), 0));
    // The path rows carry no values, yet after loading they count as the user's own data on a
    // component that is global by origin.
    EXPECT_TRUE(Find(*fresh, "/QEL:vuv/Folders")->HasOwnData(0));
}

// The parameter goes to the StoreTable constructor, so the round trip runs once for each database
// personality.
class ConfigurationRoundTripTest : public testing::TestWithParam<bool> {};

TEST_P(ConfigurationRoundTripTest, AFreshConfigurationLoadsWhatWasSaved) {
    cfgtest::StoreTable table(GetParam());
    table.GlobalTree();
    // Keys 10, 11 and 12 are Root, QEL:vuv and Folders of the global tree. "size" thus hangs on
    // Folders, "Old" on QEL:vuv and the global "gone" on the root, while row 17 overrides "gone"
    // with 2 in the user's own tree.
    table.Row(13, kGlobal, "A", "size", "10", 12);
    table.Row(14, kGlobal, "C", "Old", "NULL", 11);
    table.Row(15, kGlobal, "A", "gone", "1", 10);
    table.Row(16, kAnn, "C", "Root", "NULL", 0.00001);
    table.Row(17, kAnn, "A", "gone", "2", 16);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    CConfigComponent* vuv = Find(*configuration, "/QEL:vuv");
    CConfigComponent* views = vuv->CreateChild("Views", false, 0);
    ASSERT_NE(views, nullptr);
    // An empty value is valid and must come back as an attribute with an empty value, not as a
    // missing one.
    ASSERT_NE(views->CreateAttribute("empty", "", false, 0), nullptr);
    ASSERT_NE(views->CreateChild("List", false, 0), nullptr);
    ASSERT_TRUE(views->SetSuper("/QEL:vuv/Folders", false, 0));
    ASSERT_TRUE(views->SetAbstract(true, 0));
    ASSERT_TRUE(Find(*configuration, "/QEL:vuv/Folders")->SetAttributeValue("size", "20", 0));
    // Layer 2 owns "Old", so this deletes a global row. The next line removes only the user's
    // "gone" at layer 0.
    ASSERT_TRUE(vuv->RemoveChild("Old", 2, nullptr));
    ASSERT_TRUE(configuration->GetRoot()->RemoveAttribute("gone", 0, nullptr));
    ASSERT_TRUE(configuration->Save());
    // The second save finds no pending changes. Were the first one's inserts still recorded, they
    // would show up as duplicate rows below.
    ASSERT_TRUE(configuration->Save());

    auto fresh = table.Open("USER:ANN");
    ASSERT_TRUE(fresh);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_EQ(cfgtest::Describe(fresh->GetRoot(), layer),
                  cfgtest::Describe(configuration->GetRoot(), layer))
            << layer;
    // The user's size 20 hides the global 10, "Old" is gone, and "gone" shows the global 1 again
    // because only the user's 2 was removed.
    EXPECT_EQ(
        cfgtest::Describe(fresh->GetRoot(), 0),
        Sorted({"/QEL:vuv", "/QEL:vuv/Folders", "/QEL:vuv/Folders@size=20", "/QEL:vuv/Views",
                "/QEL:vuv/Views/List", "/QEL:vuv/Views@Abstract",
                "/QEL:vuv/Views@Super=/QEL:vuv/Folders", "/QEL:vuv/Views@empty=", "@gone=1"}));
    // Each row once.
    const std::vector<std::string> rows = table.Rows();
    // Rows() is sorted, so two equal rows would stand side by side and be found.
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
}

INSTANTIATE_TEST_SUITE_P(Personalities, ConfigurationRoundTripTest, testing::Bool());

TEST(ConfigurationSaveTest, ASaveRefusedPartWayLeavesTheNextToWriteEachChangeOnce) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    table.Row(13, kAnn, "C", "Root", "NULL", 0.00001);
    // "kept" is stored already and becomes an update, while "a", "refused" and "z" need inserts.
    // The failing save thus mixes both kinds of write.
    table.Row(14, kAnn, "A", "kept", "old", 13);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    CConfigComponent* folders = Find(*configuration, "/QEL:vuv/Folders");
    ASSERT_TRUE(folders->SetAttributeValue("a", "1", 0));
    ASSERT_TRUE(folders->SetAttributeValue("refused", "2", 0));
    ASSERT_TRUE(folders->SetAttributeValue("z", "3", 0));
    ASSERT_TRUE(configuration->GetRoot()->SetAttributeValue("kept", "new", 0));
    const std::vector<std::string> before = table.Rows();

    // Only the insert named "refused" aborts, so the other writes would succeed if they were not
    // rolled back with it.
    cfgtest::RunOnFile(table.table().DatabaseFile(),
                       "CREATE TRIGGER refuse BEFORE INSERT ON CONFIGURATION2 "
                       "WHEN NEW.NAME = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(configuration->Save());
    // A save is all or nothing: neither the new value of "kept" nor any path row may remain in the
    // table.
    EXPECT_EQ(table.Rows(), before);
    EXPECT_TRUE(configuration->GetChangeSet().HasChanges());

    cfgtest::RunOnFile(table.table().DatabaseFile(), "DROP TRIGGER refuse");
    // Another session is handed the keys the refused save drew and gave back.
    auto other = table.Open("USER:BOB");
    ASSERT_TRUE(other);
    CConfigComponent* otherFolders = Find(*other, "/QEL:vuv/Folders");
    // This session inserts nine rows: three components and six attributes. The refused save needed
    // five keys, for QEL:vuv, Folders, a, refused and z, so a key still held from that attempt
    // would now collide with one of these rows.
    for (const char* name : {"b1", "b2", "b3", "b4", "b5", "b6"})
        ASSERT_TRUE(otherFolders->SetAttributeValue(name, "bob", 0));
    ASSERT_TRUE(other->Save());
    // The retry has to draw new keys and still write the complete set of changes, including the
    // update of "kept".
    ASSERT_TRUE(configuration->Save());
    std::vector<std::string> expected = {"2 C /Root",
                                         "2 C /Root/QEL:vuv",
                                         "2 C /Root/QEL:vuv/Folders",
                                         "4 C /Root",
                                         "4 A /Root/kept=new",
                                         "4 C /Root/QEL:vuv",
                                         "4 C /Root/QEL:vuv/Folders",
                                         "4 A /Root/QEL:vuv/Folders/a=1",
                                         "4 A /Root/QEL:vuv/Folders/refused=2",
                                         "4 A /Root/QEL:vuv/Folders/z=3",
                                         "5 C /Root",
                                         "5 C /Root/QEL:vuv",
                                         "5 C /Root/QEL:vuv/Folders"};
    for (const char* name : {"b1", "b2", "b3", "b4", "b5", "b6"})
        expected.push_back(std::string("5 A /Root/QEL:vuv/Folders/") + name + "=bob");
    EXPECT_EQ(table.Rows(), Sorted(expected));
}

TEST(ConfigurationSaveTest, LimitsOfNamesAndValues) {
    struct Limit {
        std::string text;
        bool name;
        bool value;
    };
    // Names take 1 to 80 characters and values 0 to 250. The lengths 80 and 81, 250 and 251 stand
    // on either side of the two limits.
    const Limit kLimits[] = {{"", false, true},
                             {std::string(80, 'a'), true, true},
                             {std::string(81, 'a'), false, true},
                             {std::string(250, 'a'), false, true},
                             {std::string(251, 'a'), false, false}};
    for (const Limit& limit : kLimits) {
        EXPECT_EQ(Configuration::IsValidName(limit.text), limit.name) << limit.text.size();
        EXPECT_EQ(Configuration::IsValidValue(limit.text), limit.value) << limit.text.size();
    }
}

TEST(ConfigurationSaveTest, RootOrThrowAnswersOnlyWithATree) {
    Configuration empty;
    // The exception is a plain bool, so a handler for std::exception would not catch it.
    EXPECT_THROW(empty.GetRootOrThrow(), bool);
    cfgtest::StoreTable table;
    table.GlobalTree();
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    EXPECT_EQ(&configuration->GetRootOrThrow(), configuration->GetRoot());
    // Deleting the tree brings back the state before a load, and the reference obtained above must
    // not be used any more.
    configuration->DeleteTree();
    EXPECT_THROW(configuration->GetRootOrThrow(), bool);
}

// Counts what it is told.
class Progress : public CConfigProgress {
public:
    // The count matters only for kBegin, where it is the announced total. Steps are counted by
    // call, and other operations are ignored.
    void Notify(int operation, long count) override {
        if (operation == kBegin)
            begun.push_back(count);
        else if (operation == kStep)
            ++steps;
    }
    std::vector<long> begun;
    long steps = 0;
};

TEST(ConfigurationSaveTest, AProgressObserverIsToldOfEveryRowAndWrite) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    table.Row(13, kGlobal, "A", "size", "1", 12);
    Configuration configuration;
    ASSERT_TRUE(
        configuration.Init(table.table().ConnectBstr(), cfgtest::ProfileTable::Table(), 7, true));
    Progress load;
    ASSERT_TRUE(configuration.Load("USER:ANN", false, &load));
    // The announced total is the 7 passed to Init, not a count of the table. The steps are real:
    // three rows of the global tree plus "size" make 4.
    EXPECT_EQ(load.begun, std::vector<long>{7});
    EXPECT_EQ(load.steps, 4);
    // One update of a stored row: three steps per pending write.
    ASSERT_TRUE(Find(configuration, "/QEL:vuv/Folders", 2)->SetAttributeValue("size", "2", 2));
    Progress save;
    ASSERT_TRUE(configuration.Save(&save));
    // With one pending write the announced total is 1 x 3, and here the steps reach it exactly.
    EXPECT_EQ(save.begun, std::vector<long>{3});
    EXPECT_EQ(save.steps, 3);
    EXPECT_EQ(table.Rows(), Sorted({"2 C /Root", "2 C /Root/QEL:vuv", "2 C /Root/QEL:vuv/Folders",
                                    "2 A /Root/QEL:vuv/Folders/size=2"}));
}

TEST(ConfigurationSaveTest, LoadFailsForAnUnknownProfileAndInitForABadConnection) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    Configuration configuration;
    ASSERT_TRUE(
        configuration.Init(table.table().ConnectBstr(), cfgtest::ProfileTable::Table(), -1, false));
    EXPECT_FALSE(configuration.Load("USER:NOBODY", false));
    // A failed load leaves recording suspended, so no changes are gathered against a tree that was
    // not loaded.
    EXPECT_TRUE(configuration.GetChangeSet().IsRecordingSuspended());
    // A user without group gets no profile of his own.
    EXPECT_FALSE(configuration.Load("USER:NOBODY", true));
    EXPECT_TRUE(configuration.Load("USER:ANN", true));
    // The table name is set once.
    EXPECT_FALSE(configuration.SetTableName(CComBSTR(u"OTHER")));
    // The refused table name leaves the one from Init in force, so loading still works.
    EXPECT_TRUE(configuration.Load("USER:ANN", false));
    Configuration broken;
    EXPECT_FALSE(broken.Init(CComBSTR(u"Provider=SQLOLEDB;Data Source=/nonexistent/x;"
                                      u"Initial Catalog=none;User ID=sa;Password=Secret42pw"),
                             cfgtest::ProfileTable::Table(), -1, false));
    // Init reports the bad connection by returning false, and a later Load fails the same way
    // instead of throwing.
    EXPECT_FALSE(broken.Load("USER:ANN", true));
    // The failure may be logged, but the password part of the connection string must not reach the
    // log.
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find("Secret42pw"), std::string::npos);
}

} // namespace
