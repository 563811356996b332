/*
 * Checks how table rows become a component tree, with rows that come in an awkward order or do not
 * fit together. The main test runs a list of cases: it stores the rows, loads them for USER:ANN
 * and compares the visible tree, the number of components kept aside and the new error-log lines.
 * Two further tests follow Super links that would form a cycle and make sure that a save leaves
 * the rows kept aside as they are.
 */
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "store_table.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using cfgtest::kAnn;
using cfgtest::kGlobal;

// The fields stand in the order of StoreTable::Row's arguments, so a case reads like the table.
struct Row {
    double key;
    int profile;
    // "C" is a component and "A" an attribute. Component rows carry the text "NULL" as their
    // value.
    const char* type;
    std::string name;
    std::string value;
    // The key of the parent row. 0.00001 stands for no parent, which is how the root component is
    // recognised.
    double parent;
};

struct Case {
    const char* what;
    std::vector<Row> rows;
    // When false, the tree and badRecords of the case are not compared, since there is no tree to
    // look at.
    bool loads;
    // The visible tree of layer 0 below the root.
    std::vector<std::string> tree;
    // Error-log codes and how often each is written.
    std::map<int, int> logged;
    // Components kept below bad_records.
    int badRecords;
};

// Both texts are one character over the limit: names may have 80 characters and values 250.
const std::string kLongName(81, 'n');
const std::string kLongValue(251, 'v');

// In the first case Leaf (11) names parent 20 before that row is read. Leaf waits with its
// attribute and moves below Branch when row 20 arrives. In the Super cycle, A's link to B is
// accepted, B's link back to A would close the circle and is dropped, and so is C's link to
// itself: two lines of 11014, with all three components still in the tree. Rows 11 and 12 naming
// each other as parent never reach the root, so they count as one component aside with the other
// below it.
const Case kCases[] = {
    {"a child row read before its parent's row moves below the parent",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "Leaf", "NULL", 20},
      {12, kGlobal, "A", "colour", "red", 11},
      {20, kGlobal, "C", "Branch", "NULL", 10}},
     true,
     {"/Branch", "/Branch/Leaf", "/Branch/Leaf@colour=red"},
     {},
     0},
    {"rows of another layer below a placeholder stay aside when it is replaced",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kAnn, "C", "X", "NULL", 20},
      {12, kAnn, "A", "y", "1", 11},
      {20, kGlobal, "C", "G", "NULL", 10},
      {30, kAnn, "A", "z", "2", 11}},
     true,
     {"/G"},
     {},
     1},
    {"a row below a key that never comes stays aside",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "A", "NULL", 10},
      {12, kGlobal, "C", "Lost", "NULL", 999}},
     true,
     {"/A"},
     {},
     1},
    {"two roots",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001}, {11, kGlobal, "C", "Other", "NULL", 0.00001}},
     false,
     {},
     {{11013, 1}},
     0},
    {"no root", {{11, kGlobal, "A", "x", "1", 0.00001}}, false, {}, {{11013, 1}}, 0},
    {"siblings whose names differ only in case",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "Abc", "NULL", 10},
      {12, kGlobal, "C", "aBC", "NULL", 10}},
     true,
     {"/Abc"},
     {{11011, 1}},
     0},
    {"a user row beside a global row of the same name",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "A", "x", "global", 10},
      {12, kAnn, "A", "x", "user", 10}},
     true,
     {"@x=user"},
     {},
     0},
    {"a Super row naming a component of a later row",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "A", "NULL", 10},
      {12, kGlobal, "A", "Super", "/B", 11},
      {13, kGlobal, "A", "Abstract", "TRUE", 11},
      {14, kGlobal, "C", "B", "NULL", 10}},
     true,
     {"/A", "/A@Abstract", "/A@Super=/B", "/B"},
     {},
     0},
    {"a component row that is its own parent",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001}, {11, kGlobal, "C", "Self", "NULL", 11}},
     true,
     {},
     {{11014, 1}},
     1},
    {"two component rows that are each other's parent",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "One", "NULL", 12},
      {12, kGlobal, "C", "Two", "NULL", 11}},
     true,
     {},
     {{11014, 1}},
     1},
    {"a name or a value too long for the table",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", kLongName, "NULL", 10},
      {12, kGlobal, "C", "Below", "NULL", 11},
      {13, kGlobal, "A", "long", kLongValue, 10},
      {14, kGlobal, "A", "short", "ok", 10}},
     true,
     {"@short=ok"},
     {{11014, 2}},
     1},
    {"Super rows closing a cycle",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "A", "NULL", 10},
      {12, kGlobal, "A", "Super", "/B", 11},
      {13, kGlobal, "C", "B", "NULL", 10},
      {14, kGlobal, "A", "Super", "/A", 13},
      {15, kGlobal, "C", "C", "NULL", 10},
      {16, kGlobal, "A", "Super", "/C", 15}},
     true,
     {"/A", "/A@Super=/B", "/B", "/C"},
     {{11014, 2}},
     0},
    {"a Super row without parent names no component",
     {{10, kGlobal, "C", "Root", "NULL", 0.00001},
      {11, kGlobal, "C", "A", "NULL", 10},
      {12, kGlobal, "A", "Super", "/A", 0.00001}},
     true,
     {"/A"},
     {},
     0},
};

TEST(ConfigurationTreeReaderTest, PlacesEveryRowOrKeepsItAside) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        cfgtest::StoreTable table;
        // The table is widened before the rows go in, so that the over-long name and value can be
        // stored and reach the reader.
        cfgtest::WidenConfigurationTable(table.table().DatabaseFile());
        for (const Row& row : c.rows)
            table.Row(row.key, row.profile, row.type, row.name, row.value, row.parent);
        // The log keeps the lines of earlier cases, so only the increase is compared. Codes a case
        // does not list are not checked.
        std::map<int, int> before;
        for (const auto& [code, count] : c.logged)
            before[code] = testsupport::LinesWithCode("errlog.err", code);

        Configuration configuration;
        ASSERT_TRUE(configuration.Init(table.table().ConnectBstr(), cfgtest::ProfileTable::Table(),
                                       -1, false));
        EXPECT_EQ(configuration.Load("USER:ANN", false), c.loads);
        for (const auto& [code, count] : c.logged)
            EXPECT_EQ(testsupport::LinesWithCode("errlog.err", code) - before[code], count) << code;
        if (!c.loads) {
            // A failed load must not start recording changes.
            EXPECT_TRUE(configuration.GetChangeSet().IsRecordingSuspended());
            continue;
        }
        ASSERT_NE(configuration.GetRoot(), nullptr);
        EXPECT_EQ(configuration.GetRoot()->GetName(), "Root");
        EXPECT_EQ(cfgtest::Describe(configuration.GetRoot(), 0), c.tree);
        // Rows without a usable place are not lost: they hang below the bad records. For the
        // over-long name that is one component, "Below", whose parent row was refused.
        EXPECT_EQ(configuration.GetBadRecords()->GetComponentCount(true, false, 0), c.badRecords);
        // Recording starts only after a successful load, so building the tree is not itself taken
        // for a change.
        EXPECT_FALSE(configuration.GetChangeSet().IsRecordingSuspended());
    }
}

TEST(ConfigurationTreeReaderTest, SuperWalksEndOnCyclesReadFromRows) {
    cfgtest::StoreTable table;
    table.Row(10, kGlobal, "C", "Root", "NULL", 0.00001);
    table.Row(11, kGlobal, "C", "A", "NULL", 10);
    // A (11) takes its own child B (13) as super, and B names A in turn. Without a check, a walk
    // along the supers would go from A to B and back without end.
    table.Row(12, kGlobal, "A", "Super", "/A/B", 11);
    table.Row(13, kGlobal, "C", "B", "NULL", 11);
    table.Row(14, kGlobal, "A", "Super", "/A", 13);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    CConfigComponent* a = configuration->GetRoot()->FindChildComponent("A", true, false, 0);
    ASSERT_NE(a, nullptr);
    // A's super is its own child; the child's link back to A is dropped.
    CConfigComponent* b = a->GetSuper(false, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetSuper(false, 0), nullptr);
    std::vector<CConfigComponent*> chain;
    a->GetSuperChain(chain, false, 0);
    // The chain holds B alone: A itself is not part of it, and B has no super left.
    EXPECT_EQ(chain.size(), 1u);
    // A name that exists nowhere forces the search through the children and the super, so it
    // returns only if that walk ends.
    EXPECT_EQ(a->FindChildComponent("missing", false, false, 0), nullptr);
    CConfigComponent::ComponentList children;
    a->GetChildComponents(children, false, false, 0);
    // B is both child and super of A, yet it is listed once.
    EXPECT_EQ(children.size(), 1u);
}

TEST(ConfigurationTreeReaderTest, RowsKeptAsideAreNeverWrittenBack) {
    cfgtest::StoreTable table;
    table.GlobalTree();
    cfgtest::WidenConfigurationTable(table.table().DatabaseFile());
    // Both rows hang on the global Folders (12), each one character too long for the reader to
    // accept.
    table.Row(13, kGlobal, "A", "long", kLongValue, 12);
    table.Row(14, kGlobal, "C", kLongName, "NULL", 12);
    auto configuration = table.Open("USER:ANN");
    ASSERT_TRUE(configuration);
    const std::vector<std::string> before = table.Rows();
    CConfigComponent* folders = configuration->GetRoot()
                                    ->GetChildComponentOrThrow("QEL:vuv", true, false, 0)
                                    .FindChildComponent("Folders", true, false, 2);
    ASSERT_NE(folders, nullptr);
    // An unrelated change at the same component gives Save something to write, so the rows aside
    // are tested against a real save.
    ASSERT_TRUE(folders->SetAttributeValue("other", "x", 2));
    ASSERT_TRUE(configuration->Save());
    std::vector<std::string> after = table.Rows();
    std::vector<std::string> expected = before;
    // The table gains exactly this row. The two refused rows must be neither rewritten, shortened
    // nor deleted.
    expected.push_back("2 A /Root/QEL:vuv/Folders/other=x");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
}

} // namespace
