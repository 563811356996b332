/*
 * Checks how a tree of components keeps its data in numbered layers, where a layer without data of
 * its own shows that of the nearest higher-numbered one. The tests build a tree under m_root with
 * Make, fetch parts of it with At, change it through the components' own methods, and compare the
 * compact texts of Tree and OwnLayers with what is expected. Rows that stand for stored data come
 * from the Internal calls with explicit keys. Where Track is called, it follows the setup, which
 * keeps the setup out of the change set and away from the listeners.
 */
#include "configuration/config_component.h"

#include "configuration/component_tree.h"
#include "configuration/configuration.h"
#include "configuration/configuration_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using configtest::ComponentTree;

// Each TEST_F runs on a new fixture object, so no tree carries over between tests. The cases of a
// loop inside one test do share a tree, so a case can depend on what earlier ones left behind.
class ConfigComponentTest : public ComponentTree {};

// Keeps an absent value apart from one that is present but empty, which comes out as "".
std::string Text(const std::optional<std::string>& value) {
    return value ? *value : "(none)";
}

// The quotes matter for the root, whose full path is empty: it prints as '' and so differs from a
// null component.
std::string Path(const CConfigComponent* component) {
    return component ? "'" + component->GetFullPathName() + "'" : "(none)";
}

TEST_F(ConfigComponentTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
    // The colon belongs to the name and only the slash separates, so this makes two components,
    // "QEL:vuv" and its child "Views".
    CConfigComponent* views = Make("QEL:vuv/Views");
    CConfigComponent* qel = At("qel:VUV");
    ASSERT_NE(qel, nullptr);
    EXPECT_EQ(qel->FindChildComponent("VIEWS", true, false, 0), views);
    EXPECT_EQ(qel->GetName(), "QEL:vuv");
    EXPECT_EQ(views->GetFullPathName(), "/QEL:vuv/Views");
    EXPECT_EQ(views->GetOrderingKey(), "views");
    EXPECT_EQ(qel->CreateChild("VIEWS", false, 0), nullptr) << "own data in the layer already";
    // Layer 1 has no data for Views yet, so creation succeeds, but it adds the layer to the
    // existing object instead of making a second child. That is why the same pointer comes back
    // and the first spelling stays.
    EXPECT_EQ(qel->CreateChild("VIEWS", false, 1), views);
    EXPECT_EQ(views->GetName(), "Views");
    EXPECT_EQ(Tree(m_root, 0), "QEL:vuv(Views)");
}

TEST_F(ConfigComponentTest, ElementsAnswerKindNameValueParentKeyAndDepth) {
    CConfigComponent* child = m_root.CreateChildInternal("Views", 40, false, 0);
    // The root gets key 7 after its child was made, yet the child is expected to report 7 as its
    // parent key: the key is looked up in the parent when asked for, not stored at creation.
    m_root.SetLayerData(0, LayerDataBase{7, 0}, false);
    CConfigAttribute* color = child->CreateAttributeInternal("Color", "red", 41, false, 0);
    child->SetSuper("", false, 0);
    child->SetAbstract(true, 0);
    struct Case {
        const CConfigElementBase* element;
        int kind;
        const char* name;
        const char* value;
        double parentKey;
        int depth;
    };
    // The parent key is the key the parent holds in that layer: 7 from the root for Views, and 40
    // from Views for its three attributes. The super and abstract attributes count as elements one
    // level below their component, like ordinary ones.
    const Case kCases[] = {
        {&m_root, 0, "Root", "", configuration::kNoParentKey, 0},
        {child, 0, "Views", "", 7, 1},
        {color, 1, "Color", "red", 40, 2},
        {&child->GetSuperAttribute(), 2, "Super", "", 40, 2},
        {&child->GetAbstractAttribute(), 3, "Abstract", "TRUE", 40, 2},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.element->GetElementKind(), c.kind) << c.name;
        EXPECT_EQ(c.element->GetName(), c.name);
        EXPECT_EQ(c.element->GetValue(0, true), c.value) << c.name;
        EXPECT_EQ(c.element->GetParentKey(0, false), c.parentKey) << c.name;
        EXPECT_EQ(c.element->GetDepth(), c.depth) << c.name;
        // The data is in layer 0, and a layer never shows data of a lower-numbered one, so layer 1
        // is empty here. The Find call reports that as no value, while the Get call throws a bool.
        EXPECT_EQ(Text(c.element->FindValue(1, true)), "(none)") << c.name;
        EXPECT_THROW(c.element->GetValue(1, true), bool) << c.name;
    }
}

TEST_F(ConfigComponentTest, LayersFallThroughToMoreGeneralProfiles) {
    Make("Global/Shared", 2);
    Make("Global/Mine", 0);
    m_root.FindChildComponent("Global", true, false, 0)->SetAttributeValue("Color", "red", 2);
    // "color" finds the existing Color and gives it a second layer, so its spelling is kept. It
    // also gives Global own data in layer 1, the middle digit of "012" below.
    At("Global", 1)->SetAttributeValue("color", "blue", 1);
    // Layer 0 has no Color of its own and takes blue from layer 1 before red from layer 2. Mine
    // exists in layer 0 only, so the views from layers 1 and 2 lack it.
    EXPECT_EQ(Tree(m_root, 0), "Global[Color=blue](Mine Shared)");
    EXPECT_EQ(Tree(m_root, 1), "Global[Color=blue](Shared)");
    EXPECT_EQ(Tree(m_root, 2), "Global[Color=red](Shared)");
    EXPECT_EQ(OwnLayers(*At("Global")), "012") << "the path of a creation exists in its layer";
}

TEST_F(ConfigComponentTest, SuperComponentsSupplyWhatTheComponentLacks) {
    CConfigComponent* base = Make("Types/Base");
    CConfigComponent* doc = Make("Types/Doc");
    base->SetAttributeValue("Color", "red", 0);
    base->SetAttributeValue("Size", "1", 0);
    doc->SetAttributeValue("size", "2", 0);
    Make("Types/Base/Part");
    Make("Types/Base/Extra");
    Make("Types/Doc/PART");
    // The link is stored in layer 0 only, which is why GetSuper for layer 1 finds nothing at the
    // end of the test.
    ASSERT_TRUE(doc->SetSuper("/Types/Base", false, 0));
    struct Case {
        const char* step; // a name to look up, or "=v" to set Color on the component first
        bool ignoreSuper;
        const char* want;
    };
    const Case kCases[] = {
        {"Color", false, "red"},  {"COLOR", false, "red"},    {"Color", true, "(none)"},
        {"Size", false, "2"},     {"Super", false, "(none)"}, {"=blue", false, ""},
        {"Color", false, "blue"}, {"Color", true, "blue"},
    };
    // The order of the cases matters: before "=blue" Color is found only through the super,
    // afterwards doc has its own, which is also found when the super is ignored.
    for (const Case& c : kCases) {
        if (c.step[0] == '=') {
            // Skips the '=' so that only "blue" is stored. The write must create an own attribute
            // on doc although the name is so far known only from the super.
            ASSERT_TRUE(doc->SetAttributeValue("COLOR", c.step + 1, 0));
            continue;
        }
        EXPECT_EQ(Text(doc->GetAttributeValue(c.step, c.ignoreSuper, false, 0)), c.want)
            << c.step << " ignoreSuper=" << c.ignoreSuper;
    }
    // Setting Color on doc must not write through to the super it was inherited from.
    EXPECT_EQ(base->GetAttributeValue("color", true, false, 0), "red");
    CConfigComponent::ComponentList children;
    doc->GetChildComponents(children, false, false, 0);
    // The super offers Part and Extra, doc has PART. The map's keys are lower case, so Part and
    // PART meet in "part" and two entries remain.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.at("part")->GetFullPathName(), "/Types/Doc/PART") << "the own child hides";
    EXPECT_EQ(children.at("extra")->GetFullPathName(), "/Types/Base/Extra");
    EXPECT_EQ(Path(doc->FindChildComponent("extra", false, false, 0)), "'/Types/Base/Extra'");
    EXPECT_EQ(Path(doc->FindChildComponent("extra", true, false, 0)), "(none)");
    EXPECT_THROW(doc->GetChildComponentOrThrow("extra", true, false, 0), bool);
    EXPECT_EQ(&doc->GetChildComponentOrThrow("EXTRA", false, false, 0), At("Types/Base/Extra"));
    EXPECT_EQ(Path(doc->GetSuper(false, 0)), "'/Types/Base'");
    EXPECT_EQ(Path(doc->GetSuper(false, 1)), "(none)");
}

TEST_F(ConfigComponentTest, CountsFollowTheFlags) {
    CConfigComponent* base = Make("Base", 2);
    Make("Base/C", 2);
    // Make returns the last component of the path, here A, so its parent is the Doc that is
    // counted.
    CConfigComponent* doc = Make("Doc/A", 0)->GetParent();
    Make("Doc/B", 2);
    doc->SetAttributeValue("X", "1", 0);
    base->SetAttributeValue("Y", "1", 2);
    ASSERT_TRUE(doc->SetSuper("/Base", false, 0));
    struct Case {
        bool ignoreSuper;
        bool ownOnly;
        int layer;
        int components;
        int attributes;
    };
    // With the super ignored and ownOnly off, the layer makes no difference: layers 0 and 1 both
    // give 2 and 1. With the super included, only what the layer shows is counted. The super link
    // itself is never counted as an attribute: the first case has 2, X and Y, not 3.
    const Case kCases[] = {
        {false, false, 0, 3, 2}, // own A, B and the super's C; X and the super's Y
        {false, true, 0, 1, 1},  // only layer 0's own data: A, X (C and Y are in layer 2)
        {true, true, 0, 1, 1},   //
        {true, false, 0, 2, 1},  // the own maps whatever their layers
        {true, false, 1, 2, 1},  //
        {false, false, 1, 1, 0}, // layer 1 sees B only, and no super link
        {true, true, 2, 1, 0},   //
    };
    for (const Case& c : kCases) {
        // The flags print as digits, so ignoreSuper off with ownOnly on in layer 0 is labelled "01
        // layer 0".
        const std::string label = std::to_string(c.ignoreSuper) + std::to_string(c.ownOnly) +
                                  " layer " + std::to_string(c.layer);
        EXPECT_EQ(doc->GetComponentCount(c.ignoreSuper, c.ownOnly, c.layer), c.components) << label;
        EXPECT_EQ(doc->GetAttributeCount(c.ignoreSuper, c.ownOnly, c.layer), c.attributes) << label;
    }
}

TEST_F(ConfigComponentTest, CreationRefusesInvalidAndReservedNames) {
    CConfigComponent* doc = Make("Doc");
    // Both strings have exactly the longest accepted length, 80 for a name and 250 for a value;
    // the table adds one character to each to cross the limit.
    const std::string name80(80, 'n');
    const std::string value250(250, 'v');
    struct Case {
        std::string name;
        std::string value;
        bool created;
    };
    // The reserved names are refused only in this exact spelling, although lookups ignore case:
    // "super" and "ABSTRACT" become ordinary attributes. An empty value is accepted, an empty name
    // is not.
    const Case kCases[] = {
        {"Super", "x", false},      {"Abstract", "x", false}, {"super", "x", true},
        {"ABSTRACT", "x", true},    {"", "x", false},         {name80, "x", true},
        {name80 + "n", "x", false}, {"Long", value250, true}, {"Longer", value250 + "v", false},
        {"Empty", "", true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(doc->CreateAttribute(c.name, c.value, false, 0) != nullptr, c.created)
            << c.name.size() << " " << c.name;
        // Components have no reserved names, only the length rule. Overwrite has to be on because
        // "Super" and "super" name the same child, so the later case meets data that is already in
        // layer 1.
        EXPECT_EQ(doc->CreateChild(c.name, true, 1) != nullptr,
                  !c.name.empty() && c.name.size() <= 80)
            << c.name;
    }
    // The attribute created as "super" is not found under the reserved spelling, but "SUPER" on
    // the next line does reach it.
    EXPECT_EQ(doc->FindAttribute("Super", true, false, 0), nullptr);
    EXPECT_EQ(Text(doc->GetAttributeValue("SUPER", true, false, 0)), "x");
    EXPECT_EQ(doc->CreateAttributeInternal("Abstract", "TRUE", 5, false, 0), nullptr);
}

TEST_F(ConfigComponentTest, ResolvesPathsFromAnyComponent) {
    CConfigComponent* b = Make("A/B");
    Make("A/C");
    Make("A/Only0/D");
    const CConfigComponent* only0 = At("A/Only0");
    struct Case {
        const CConfigComponent* from;
        const char* path;
        int layer;
        const char* want;
    };
    // A leading slash starts at the root, anything else at the given component, so "C" and "A/B"
    // look among B's own children and fail. An empty path gives the root. An empty step, as in
    // "/A//C" or after a trailing slash, fails, and so does ".." above the root. Every step must
    // exist in the asked layer.
    const Case kCases[] = {
        {b, "/A/C", 0, "'/A/C'"},
        {b, "/a/c", 0, "'/A/C'"},
        {&m_root, "/A/C", 0, "'/A/C'"},
        {b, "/A//C", 0, "(none)"},
        {b, "../C", 0, "'/A/C'"},
        {b, ".", 0, "'/A/B'"},
        {b, "./..", 0, "'/A'"},
        {b, "/A/./C", 0, "'/A/C'"},
        {b, "", 0, "''"},
        {b, "C", 0, "(none)"},
        {b, "A/B", 0, "(none)"},
        {b, "/..", 0, "(none)"},
        {b, "../../..", 0, "(none)"},
        {b, "/A/C/", 0, "(none)"},
        {b, "/A/Only0/D", 0, "'/A/Only0/D'"},
        {b, "/A/Only0/D", 1, "(none)"},
        {only0, "../B", 1, "(none)"},
        {b, "/A/X", 0, "(none)"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Path(c.from->ResolvePath(c.path, true, false, c.layer)), c.want)
            << c.path << " from " << c.from->GetFullPathName() << " in layer " << c.layer;
}

TEST_F(ConfigComponentTest, ClearingTheAbstractFlagStoresFalseOnlyOverAMoreGeneralTrue) {
    struct Case {
        const char* setup; // pairs of layer and T/F, set in order with SetAbstract
        bool result;
        const char* own; // each layer's own value: T, F or .
        bool seen;       // IsAbstract in layer 0
    };
    // "1T" shows TRUE in layer 0 from layer 1, so clearing must store a FALSE there to hide it.
    // For "0T" nothing lies behind the own TRUE, so removing it is enough. For "2T1F" layer 0
    // already sees FALSE, so nothing is stored and the result is false.
    const Case kCases[] = {
        {"1T", true, "FT.", false},   {"0T", true, "...", false}, {"2T1F", false, ".FT", false},
        {"0T2T", true, "F.T", false}, {"", false, "...", false},
    };
    for (const Case& c : kCases) {
        // A name of its own for each setup keeps the flags of earlier cases out of this one.
        CConfigComponent* doc = Make("Doc" + std::string(c.setup));
        // Reads two characters at a time, so a setup needs an even length: "2T1F" sets TRUE in
        // layer 2, then FALSE in layer 1.
        for (const char* at = c.setup; *at; at += 2)
            doc->SetAbstract(at[1] == 'T', at[0] - '0');
        EXPECT_EQ(doc->SetAbstract(false, 0), c.result) << c.setup;
        std::string own;
        for (int layer = 0; layer < 3; ++layer) {
            // Asks for own data only; a value seen through from a higher layer would otherwise be
            // recorded for the lower ones too.
            const auto* data = doc->GetAbstractAttribute().FindLayerData(layer, true);
            own += data ? data->m_value.substr(0, 1) : ".";
        }
        EXPECT_EQ(own, c.own) << c.setup;
        EXPECT_EQ(doc->IsAbstract(false, 0), c.seen) << c.setup;
    }
}

TEST_F(ConfigComponentTest, RemovingTheLastOwnThingPrunesALayerThatExistsElsewhere) {
    struct Case {
        int createdIn;
        const char* ownAfter; // the component's own layers after the removal
        const char* remaining;
    };
    // Doc2 also exists in layer 2, so losing its only attribute in layer 0 drops that layer and
    // red shows again. Doc0 exists in layer 0 alone; dropping that would delete the component, so
    // it stays, empty.
    const Case kCases[] = {{2, "2", "red"}, {0, "0", "(none)"}};
    for (const Case& c : kCases) {
        const std::string name = "Doc" + std::to_string(c.createdIn);
        CConfigComponent* doc = Make("Types/" + name, c.createdIn);
        if (c.createdIn == 2)
            doc->SetAttributeValue("Color", "red", 2);
        ASSERT_TRUE(doc->SetAttributeValue("Color", "blue", 0));
        EXPECT_EQ(OwnLayers(*doc), c.createdIn == 2 ? "02" : "0");
        CConfigAttribute* remaining = nullptr;
        // Besides removing the layer's value, the call hands back the attribute if another layer
        // still supplies it, or null if it is gone.
        ASSERT_TRUE(doc->RemoveAttribute("COLOR", 0, &remaining));
        EXPECT_EQ(OwnLayers(*doc), c.ownAfter) << name;
        EXPECT_EQ(remaining ? remaining->GetValue(0, false) : "(none)", c.remaining) << name;
        EXPECT_FALSE(doc->RemoveAttribute("Color", 0, nullptr)) << "nothing own left in 0";
    }
    EXPECT_EQ(OwnLayers(*At("Types")), "02") << "Doc0 keeps the path in layer 0";
}

TEST_F(ConfigComponentTest, RemovingAChildRemovesItsSubtreeAndDeletesWhatIsLeftEmpty) {
    Make("Folders/Shared/Inner", 2);
    // Shared and Inner now have data in both layers while Color is in layer 0 only, so removing
    // Shared there must take Color away but keep both components.
    Make("Folders/Shared/Inner", 0)->SetAttributeValue("Color", "red", 0);
    Make("Folders/Mine/Deep", 0)->SetAttributeValue("Color", "red", 0);
    CConfigComponent* folders = At("Folders");
    CConfigComponent* remaining = nullptr;
    ASSERT_TRUE(folders->RemoveChild("SHARED", 0, &remaining));
    EXPECT_EQ(Path(remaining), "'/Folders/Shared'") << "the general layer's child shows again";
    EXPECT_EQ(Tree(m_root, 0), "Folders(Mine(Deep[Color=red]) Shared(Inner))");
    // Preset to a non-null pointer, so the check below proves that the call writes null and does
    // not just leave the argument alone.
    remaining = folders;
    ASSERT_TRUE(folders->RemoveChild("Mine", 0, &remaining));
    EXPECT_EQ(remaining, nullptr);
    // This count takes own children whatever their layer, so an emptied Mine that was merely
    // hidden would make it 2.
    EXPECT_EQ(folders->GetComponentCount(true, false, 0), 1) << "deleted, not kept empty";
    EXPECT_EQ(folders->FindChildComponent("Mine", true, false, 2), nullptr);
    EXPECT_FALSE(folders->RemoveChild("Mine", 0, nullptr));
    EXPECT_FALSE(folders->RemoveChild("Shared", 0, nullptr)) << "no own data in layer 0";
    EXPECT_EQ(OwnLayers(*folders), "2") << "layer 0 pruned";
    // Had the old object survived, its spelling "Mine" and its child Deep would come back; the new
    // spelling and the empty tree show a fresh component.
    CConfigComponent* again = folders->CreateChild("MINE", false, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "MINE");
    EXPECT_EQ(Tree(*again, 1), "");
}

TEST_F(ConfigComponentTest, RemovalRecordsTheRowsOfTheStoredSubtree) {
    // These five elements carry row keys 10 to 14, as if they had been read from storage, and are
    // made before tracking starts, so none of them is pending.
    CConfigComponent* doc = m_root.CreateChildInternal("Doc", 10, false, 0);
    doc->CreateChildInternal("Child", 11, false, 0)
        ->CreateAttributeInternal("A", "1", 12, false, 0);
    doc->CreateAttributeInternal("B", "2", 13, false, 0);
    doc->SetAbstractFromRow("TRUE", 14, false, 0);
    Track();
    // Made after Track, so New and C are the two pending entries. They have no stored row, so
    // removal has to drop them from the pending set instead of recording a deletion.
    doc->CreateChild("New", false, 0)->SetAttributeValue("C", "3", 0);
    EXPECT_EQ(m_config.GetChangeSet().GetPending().size(), 2u);
    ASSERT_TRUE(m_root.RemoveChild("doc", 0, nullptr));
    // A multiset keeps duplicates, so a key recorded twice would fail the comparison.
    std::multiset<double> deleted(m_config.GetChangeSet().GetDeletedKeys().begin(),
                                  m_config.GetChangeSet().GetDeletedKeys().end());
    EXPECT_EQ(deleted, (std::multiset<double>{10, 11, 12, 13, 14})) << "unsaved rows leave none";
    EXPECT_TRUE(m_config.GetChangeSet().GetPending().empty());
    EXPECT_EQ(m_root.GetComponentCount(true, false, 0), 0);
}

TEST_F(ConfigComponentTest, CopiesAComponentWithWhatItShowsButNeverIntoItsOwnSubtree) {
    CConfigComponent* base = Make("Types/Base");
    base->SetAttributeValue("Inherited", "i", 0);
    Make("Types/Base/FromSuper");
    CConfigComponent* doc = Make("Types/Doc/Part/Leaf");
    // Make returned Leaf, so two steps up lead to Doc.
    doc = doc->GetParent()->GetParent();
    doc->SetAttributeValue("Color", "red", 0);
    doc->SetAbstract(true, 0);
    ASSERT_TRUE(doc->SetSuper("/Types/Base", false, 0));
    CConfigComponent* types = At("Types");
    struct Case {
        const char* target;
        bool copied;
    };
    // A copy placed in Doc or below it would become part of what is being copied, so these targets
    // are refused. The one that succeeds comes last because it changes the tree.
    const Case kCases[] = {
        {"Types/Doc", false},
        {"Types/Doc/Part", false},
        {"Types/Doc/Part/Leaf", false},
        {"Types", true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(types->CopyComponent("Doc", 0, false, false, At(c.target), "Copy", 0, false),
                  c.copied)
            << c.target;
    CConfigComponent* copy = At("Types/Copy");
    ASSERT_NE(copy, nullptr);
    // Siblings are listed by name, so cutting at " Doc" leaves Base and Copy. Inherited and
    // FromSuper, which Doc had only through its super, must appear in the copy.
    EXPECT_EQ(Tree(*types, 0).substr(0, Tree(*types, 0).find(" Doc")),
              "Base[Inherited=i](FromSuper) Copy[Color=red,Inherited=i](FromSuper Part(Leaf))");
    EXPECT_TRUE(copy->IsAbstract(true, 0));
    EXPECT_EQ(Path(copy->GetSuper(true, 0)), "'/Types/Base'");
    EXPECT_FALSE(types->CopyComponent("Missing", 0, false, false, types, "X", 0, false));
    EXPECT_FALSE(types->CopyComponent("Doc", 0, false, false, types, "Copy", 0, false))
        << "the target exists in the layer and overwrite is off";
}

TEST_F(ConfigComponentTest, RenameCopiesUnderTheNewNameAndRemovesTheOld) {
    Make("Types/Doc/Part")->SetAttributeValue("Color", "red", 0);
    CConfigComponent* types = At("Types");
    // The old name is matched without regard to case, and the subtree with its attributes moves
    // along under the new name.
    EXPECT_TRUE(types->Rename("doc", "Letter", false, false, 0));
    EXPECT_EQ(Tree(m_root, 0), "Types(Letter(Part[Color=red]))");
    EXPECT_FALSE(types->Rename("Doc", "Other", false, false, 0));
    Make("Types/Other");
    EXPECT_FALSE(types->Rename("Letter", "OTHER", false, false, 0)) << "the name is taken";
    // The refused rename must leave the source whole: the new name is ruled out before anything is
    // removed.
    EXPECT_EQ(Tree(m_root, 0), "Types(Letter(Part[Color=red]) Other)");
}

TEST_F(ConfigComponentTest, PublishingMovesASubtreeToTheMoreGeneralLayer) {
    Make("Types", 1);
    CConfigComponent* doc = Make("Types/Doc/Part", 0)->GetParent();
    doc->SetAttributeValue("Color", "red", 0);
    Make("Types/Base", 1);
    ASSERT_TRUE(doc->SetSuper("/Types/Base", false, 0));
    Track();
    // Moves Doc with its attribute, child and super link from layer 0 to layer 1. Doc was all that
    // kept Types in layer 0, so that layer goes from Types as well.
    ASSERT_TRUE(doc->PublishSubtree(0, 1, true, true, true));
    EXPECT_EQ(Tree(m_root, 1), "Types(Base Doc[Color=red](Part))");
    // Layer 0 still shows the same tree, now purely by falling through to layer 1.
    EXPECT_EQ(Tree(m_root, 0), Tree(m_root, 1));
    EXPECT_EQ(OwnLayers(*doc), "1");
    EXPECT_EQ(OwnLayers(*At("Types")), "1") << "pruned in layer 0";
    EXPECT_EQ(OwnLayers(m_root), "12");
    EXPECT_EQ(Path(doc->GetSuper(true, 1)), "'/Types/Base'");
    // The emptied layer 0 must leave no pending entry; what remains to be saved belongs to the
    // target layer.
    for (const auto& [element, layer] : m_config.GetChangeSet().GetPending())
        EXPECT_EQ(layer, 1) << element->GetName();
    EXPECT_FALSE(doc->PublishSubtree(0, 1, true, true, true)) << "nothing left in layer 0";
}

TEST_F(ConfigComponentTest, CoperCopiesAWalkedSubtreeWithItsKeys) {
    // A second root outside the fixture's tree holds the subtree to be copied. Its top component
    // has the same key, 20, as Real, the component that takes over its content.
    CConfigComponent bad(&m_config, 3, "bad_records");
    CConfigComponent* placeholder = bad.CreateChildInternal("\binvalid1", 20, false, 1);
    CConfigComponent* child = placeholder->CreateChildInternal("Child", 21, false, 1);
    child->CreateAttributeInternal("Color", "red", 22, false, 1);
    placeholder->CreateAttributeInternal("Size", "2", 23, false, 1);
    CConfigComponent* real = m_root.CreateChildInternal("Real", 20, false, 1);
    CConfigComponent::KeyMap keys{{20, placeholder}, {21, child}};
    CConfigComponent::CCoper coper(keys, real);
    // The walk starts at the placeholder, which is not copied itself: its attribute and child go
    // straight under Real, and Color goes under the copy of Child.
    placeholder->Accept(coper, true, true, 1);
    EXPECT_EQ(Tree(m_root, 1), "Real[Size=2](Child[Color=red])");
    EXPECT_EQ(coper.GetTarget(), real);
    CConfigComponent* copy = real->FindChildComponent("child", true, true, 1);
    EXPECT_EQ(keys.at(21), copy);
    // The copies keep the row keys 21 and 22 of their originals, so they still stand for the same
    // rows.
    EXPECT_EQ(copy->GetLayerData(1, true).m_QELKEY, 21);
    EXPECT_EQ(copy->FindAttribute("Color", true, true, 1)->GetLayerData(1, true).m_QELKEY, 22);
    EXPECT_EQ(keys.at(20), placeholder) << "only the walked components are repointed";
}

TEST_F(ConfigComponentTest, DetachedChildBecomesARootOwnedByTheCaller) {
    CConfigComponent* inner = Make("Outer/Inner/Leaf")->GetParent();
    CConfigComponent* outer = At("Outer");
    // Only a direct child can be detached; Inner is a grandchild of the root, so nothing happens.
    EXPECT_FALSE(m_root.DetachChild(inner));
    ASSERT_TRUE(outer->DetachChild(inner));
    // Detaching hands over ownership: the tree no longer deletes Inner, so the test has to,
    // together with its Leaf.
    std::unique_ptr<CConfigComponent> owned(inner);
    EXPECT_EQ(inner->GetParent(), nullptr);
    EXPECT_EQ(inner->GetDepth(), 0);
    // Depth follows the new root through the whole subtree: Leaf was at 3 under the old root and
    // is now at 1.
    EXPECT_EQ(inner->FindChildComponent("Leaf", true, false, 0)->GetDepth(), 1);
    EXPECT_EQ(inner->GetFullPathName(), "");
    EXPECT_EQ(inner->GetOrderingKey(), "_ROOT_ID_");
    EXPECT_EQ(inner->GetParentKey(0, false), configuration::kNoParentKey);
    EXPECT_EQ(Tree(m_root, 0), "Outer");
}

// Records what the listeners are told: "kind code layer name" per call.
class Recorder : public CConfigChangeListener {
public:
    void ComponentChanged(int code, int layer, CConfigComponent* c) override {
        Add(c, code, layer);
    }
    void AttributeChanged(int code, int layer, CConfigAttribute* a) override {
        Add(a, code, layer);
    }
    void SuperAttributeChanged(int code, int layer, CSuperAttribute* s) override {
        Add(s, code, layer);
    }
    void AbstractAttributeChanged(int code, int layer, CAbstractAttribute* a) override {
        Add(a, code, layer);
    }
    std::string m_calls;

private:
    // All four callbacks end here, so the order of calls across the kinds is kept in one string.
    // The comma goes in front of every entry but the first.
    void Add(CConfigElementBase* element, int code, int layer) {
        m_calls += (m_calls.empty() ? "" : ", ") + std::to_string(element->GetElementKind()) + " " +
                   std::to_string(code) + " " + std::to_string(layer) + " " + element->GetName();
    }
};

TEST_F(ConfigComponentTest, ListenersAreToldOfEveryChangeByKind) {
    Recorder recorder;
    CConfigChangeSet& changes = m_config.GetChangeSet();
    // A null listener must be tolerated and must not disturb the calls to the one added after it.
    changes.AddListener(nullptr);
    changes.AddListener(&recorder);
    CConfigComponent* doc = m_root.CreateChild("Doc", false, 0);
    EXPECT_EQ(recorder.m_calls, "") << "listeners start suspended";
    Track();
    doc->SetAttributeValue("Color", "red", 0);
    doc->SetAttributeValue("Color", "blue", 0);
    // Doc has data in layer 0 only, so setting the flag in layer 1 also creates that layer on Doc
    // and then on the root. This accounts for three calls in the order flag, Doc, Root.
    doc->SetAbstract(true, 1);
    doc->SetSuper("", false, 0);
    doc->RemoveAttribute("Color", 0, nullptr);
    // The first value of Color reports code 2, the changed one 3, and the removal makes two calls,
    // 0 and then 1.
    EXPECT_EQ(recorder.m_calls, "1 2 0 Color, 1 3 0 Color, 3 2 1 Abstract, 0 2 1 Doc, 0 2 1 Root, "
                                "2 2 0 Super, 1 0 0 Color, 1 1 0 Color");
}

} // namespace
