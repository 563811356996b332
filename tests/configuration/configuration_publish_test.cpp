/*
 * Checks publishing, purging and dumping directly on the Configuration class. Layers are counted
 * from the session's own profile upwards, so for USER:ANN layer 0 is profile 4, layer 1 is STAFF
 * with 3 and layer 2 is GLOBAL with 2. Each test fills a fresh table with explicit keys before it
 * opens a session, acts on the configuration, and then looks at the rows, at what a session shows
 * or at the dumped text.
 */
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "store_table.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cfgtest::kAnn;
using cfgtest::kBob;
using cfgtest::kGlobal;
using cfgtest::kStaff;

// The path starts below the root, so "/QEL:vuv/Folders" finds the component whose row reads
// "/Root/QEL:vuv/Folders".
CConfigComponent* Find(Configuration& configuration, const std::string& path, int layer = 0) {
    return configuration.GetRoot()->ResolvePath(path, true, false, layer);
}

// The rows of the table that lie below Folders.
std::vector<std::string> FolderRows(cfgtest::StoreTable& table) {
    // The closing slash in the search leaves out the row of Folders itself, so the tests compare
    // just what hangs below it.
    std::vector<std::string> rows;
    for (const std::string& row : table.Rows())
        if (row.find("/Folders/") != std::string::npos)
            rows.push_back(row);
    return rows;
}

TEST(ConfigurationPublishTest, MovesStoredUpdatedAndUnsavedAttributesToTheParentProfile) {
    struct Case {
        int from;
        int to;
        bool publishAllowed;
        bool published;
        int source; // the profile that holds the rows at first
        int target; // the profile that holds the three rows afterwards
    };
    // USER:ANN's layers: 0 its own profile, 1 GROUP:STAFF, 2 GLOBAL, the root of the chain.
    const Case kCases[] = {
        {0, 1, false, true, kAnn, kStaff},
        {1, 2, false, false, kStaff, kStaff},
        {1, 2, true, true, kStaff, kGlobal},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) +
                     (c.publishAllowed ? " with" : " without") + " right");
        cfgtest::StoreTable table;
        table.GlobalTree();
        // The source profile gets its own chain of components, 20 to 22, each naming the one
        // before as its parent, with two attributes below key 22.
        table.Row(20, c.source, "C", "Root", "NULL", 0.00001);
        table.Row(21, c.source, "C", "QEL:vuv", "NULL", 20);
        table.Row(22, c.source, "C", "Folders", "NULL", 21);
        table.Row(23, c.source, "A", "stored", "s", 22);
        table.Row(24, c.source, "A", "updated", "old", 22);
        // The log may already hold such lines from earlier cases, so only the increase counts.
        const int refusals = testsupport::LinesWithCode("errlog.err", 11019);
        auto configuration = table.Open("USER:ANN");
        ASSERT_TRUE(configuration);
        configuration->SetPublishAllowed(c.publishAllowed);
        CConfigComponent* folders = Find(*configuration, "/QEL:vuv/Folders");
        // Neither change is saved: updated now differs from its row and unsaved has no row, while
        // stored is untouched. Publish has to carry over all three.
        ASSERT_TRUE(folders->SetAttributeValue("updated", "new", c.from));
        ASSERT_TRUE(folders->SetAttributeValue("unsaved", "u", c.from));

        EXPECT_EQ(configuration->Publish(folders, c.from, c.to), c.published);
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 11019) - refusals, c.published ? 0 : 1);
        // After a refusal the rows are as they were: updated still has old, and unsaved was not
        // written.
        if (!c.published) {
            EXPECT_EQ(FolderRows(table),
                      (std::vector<std::string>{
                          std::to_string(c.source) + " A /Root/QEL:vuv/Folders/stored=s",
                          std::to_string(c.source) + " A /Root/QEL:vuv/Folders/updated=old"}));
            continue;
        }
        const std::string target = std::to_string(c.target);
        EXPECT_EQ(FolderRows(table),
                  (std::vector<std::string>{target + " A /Root/QEL:vuv/Folders/stored=s",
                                            target + " A /Root/QEL:vuv/Folders/unsaved=u",
                                            target + " A /Root/QEL:vuv/Folders/updated=new"}));
        EXPECT_FALSE(Find(*configuration, "/QEL:vuv/Folders")->HasOwnData(c.from));
        // BOB shares STAFF and GLOBAL with ANN, so he sees the attributes whichever of the two
        // they went to.
        auto bob = table.Open("USER:BOB");
        ASSERT_TRUE(bob);
        EXPECT_EQ(cfgtest::Describe(Find(*bob, "/QEL:vuv/Folders"), 0),
                  (std::vector<std::string>{"@stored=s", "@unsaved=u", "@updated=new"}));
    }
}

TEST(ConfigurationPurgeTest, DeletesTheSubtreeFromTheProfilesBelow) {
    struct Case {
        bool loadedLayersOnly;
        std::vector<std::string> remaining;
    };
    // The purge is made for layer 1, the group, whose rows stay like those of GLOBAL. Without
    // loadedLayersOnly the rows of ANN, BOB and the 60 further users go; with it only ANN's do, as
    // hers is the one loaded layer below the group.
    const Case kCases[] = {
        {false, {"2 A /Root/QEL:vuv/Folders/x=global", "3 A /Root/QEL:vuv/Folders/g=staff"}},
        {true,
         {"2 A /Root/QEL:vuv/Folders/x=global", "3 A /Root/QEL:vuv/Folders/g=staff",
          "5 A /Root/QEL:vuv/Folders/b=bob"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.loadedLayersOnly);
        cfgtest::StoreTable table;
        table.GlobalTree();
        table.Row(13, kGlobal, "A", "x", "global", 12);
        table.Row(14, kStaff, "A", "g", "staff", 12);
        table.Row(20, kAnn, "C", "Root", "NULL", 0.00001);
        table.Row(21, kAnn, "C", "QEL:vuv", "NULL", 20);
        table.Row(22, kAnn, "C", "Folders", "NULL", 21);
        table.Row(15, kAnn, "A", "a", "ann", 22);
        // Rows of other users may hang below the global rows.
        table.Row(16, kBob, "A", "b", "bob", 12);
        // Enough users below the group that their numbers do not fit one procedure call.
        for (int user = 0; user < 60; ++user) {
            // Keys 100 to 159 and profiles 1000 to 1059 stay clear of the other rows.
            const std::string id = "U" + std::to_string(user);
            table.table().User(id, "staff");
            table.table().Registration("USER:" + id, std::to_string(1000 + user));
            table.Row(100 + user, 1000 + user, "A", "u", id, 12);
        }
        auto configuration = table.Open("USER:ANN");
        ASSERT_TRUE(configuration);
        CConfigComponent* folders = Find(*configuration, "/QEL:vuv/Folders");
        ASSERT_TRUE(configuration->PurgeProfile(folders, c.loadedLayersOnly, 1));

        std::vector<std::string> expected = c.remaining;
        if (c.loadedLayersOnly) {
            for (int user = 0; user < 60; ++user)
                expected.push_back(std::to_string(1000 + user) + " A /Root/QEL:vuv/Folders/u=U" +
                                   std::to_string(user));
        }
        // The table's rows are compared in text order, where "1000 A" stands before "2 A", so the
        // expected list needs the same order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderRows(table), expected);
        // The session's own layer lost the subtree; the group's and global rows still show.
        EXPECT_EQ(cfgtest::Describe(Find(*configuration, "/QEL:vuv/Folders"), 0),
                  (std::vector<std::string>{"@g=staff", "@x=global"}));
        // A later Save must not write purged rows back from memory.
        ASSERT_TRUE(configuration->Save());
        EXPECT_EQ(FolderRows(table), expected);
    }
}

TEST(ConfigurationPurgeTest, RefusesTheRootAnInvalidLayerAndAPathTooLong) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    table.Row(15, kAnn, "A", "a", "ann", 12);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    CConfigComponent* deep = Find(*configuration, "/QEL:vuv/Folders");
    // Four names of 80 characters with their slashes add 324 to the 21 of "/Root/QEL:vuv/Folders",
    // which makes 345.
    for (char c : std::string("abcd"))
        deep = deep->CreateChild(std::string(80, c), false, 0);
    ASSERT_NE(deep, nullptr);
    // Saved before the snapshot is taken, so that a difference found later comes from the purge
    // and not from pending changes.
    ASSERT_TRUE(configuration->Save());
    const std::vector<std::string> before = table.Rows();

    struct Case {
        const char* what;
        CConfigComponent* component;
        int layer;
    };
    // ANN's session has the layers 0 to 2, so 7 does not exist.
    const Case kCases[] = {
        {"root", configuration->GetRoot(), 1},
        {"invalid layer", Find(*configuration, "/QEL:vuv/Folders"), 7},
        {"path over 255 characters", deep, 1},
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(configuration->PurgeProfile(c.component, false, c.layer)) << c.what;
        EXPECT_EQ(table.Rows(), before) << c.what;
    }
}

TEST(ConfigurationDumpTest, WritesEveryRowOfTheLayersAndMetaProfiles) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    table.Row(13, kAnn, "A", "empty", "NULL", 12);
    table.Row(14, kBob, "A", "other", "x", 12);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    testsupport::TempDir dir;
    const std::string file = dir.file("dump.txt");
    ASSERT_TRUE(configuration->DumpTable(file));
    const std::string text = testsupport::ReadFile(file);
    // A line holds key, profile, type, name, value and parent, split by tabs, with keys to five
    // decimals. A NULL value leaves nothing between its two tabs.
    EXPECT_NE(text.find("10.00000\t2\tC\tRoot\t\t0.00001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("13.00000\t4\tA\tempty\t\t12.00000\n"), std::string::npos) << text;
    // The rows of the meta profiles 1 and 0 are searched from the tab before the profile on, so
    // their keys do not matter.
    EXPECT_NE(text.find("\t1\tA\tUSER:ANN\t4\t0.00001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t0\tA\tGLOBAL\t1\t0.00001\n"), std::string::npos) << text;
    // BOB's profile is not among ANN's layers, so his row has no place in the dump.
    EXPECT_EQ(text.find("other"), std::string::npos) << text;
    // The folder "missing" was not created, so the file cannot be opened for writing.
    EXPECT_FALSE(configuration->DumpTable(dir.file("missing/dump.txt")));
}

} // namespace
