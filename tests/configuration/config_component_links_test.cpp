/*
 * Checks the links by which a component takes over children and attributes from a super component,
 * which may be set separately in each layer. A layer sees its own link or, without one, that of a
 * higher layer, so a change in one layer can alter what lower layers see. The tests build small
 * trees, link them by path or by stored row, and compare lookups, walks, copies and sub-component
 * lists as strings. They cover refused cycles, walks that must end on cycles that exist all the
 * same, and the clean-up when links or components go.
 */
#include "configuration/config_component.h"

#include "configuration/component_tree.h"
#include "configuration/configuration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using configtest::ComponentTree;

class ConfigComponentLinksTest : public ComponentTree {};

std::string Names(const std::vector<CConfigComponent*>& components) {
    std::string names;
    for (const CConfigComponent* component : components)
        names += (names.empty() ? "" : " ") + component->GetName();
    return names;
}

// Shows a walk as nested names: "Q(R())".
class WalkRecorder : public CConfigComponent::CVisitorBase {
public:
    // The bracket opened here is closed by OnLeave, so a component visited inside another shows up
    // nested. The component on which the walk starts does not appear in the text.
    bool OnComponent(CConfigComponent* component, int) override {
        m_walk += component->GetName() + "(";
        return true;
    }
    void OnLeave(CConfigComponent*, int) override { m_walk += ")"; }
    void OnAttribute(CConfigAttribute* attribute, int) override {
        m_walk += attribute->GetName() + " ";
    }
    bool WantsAttributes() const override { return true; }
    std::string m_walk;
};

TEST_F(ConfigComponentLinksTest, SuperLinksNeverCloseACycleInALayerThatSeesThem) {
    struct Case {
        const char* links; // "XYL": X links to Y in layer L (A, its child B, C, D)
        const char* calls; // SetSuper: T linked, F refused
        const char* rows;  // SetSuperFromRow: T linked, C cycle, R refused
    };
    // A link is checked in the layers that see it, not just in its own. In "AD0 AC1 CA0" layer 0
    // reads C to A to D and layer 1 reads A to C alone, so all three links stand although A to C
    // and C to A both exist.
    const Case kCases[] = {
        {"AA0", "F", "C"},
        {"AC0 CA0", "TF", "TC"},
        {"AC0 CD0 DA0", "TTF", "TTC"},
        {"BA0", "T", "T"}, // an ancestor as super is no cycle of super links
        {"AB0", "T", "T"},
        {"AC0 CA1", "TF", "TC"},       // layer 0 sees the new link too
        {"AC1 CA0", "TF", "TC"},       // the new link meets A's link from layer 1
        {"AD0 AC1 CA0", "TTT", "TTT"}, // layer 0 has A's own link, layer 1 does not see C's
        {"AC0 AD0", "TF", "TR"},
    };
    int run = 0;
    for (const Case& c : kCases) {
        for (const bool fromRows : {false, true}) {
            // Each run gets a top component of its own, K0, K1 and so on, so links from earlier
            // runs cannot turn up in its chains.
            const std::string top = "K" + std::to_string(run++);
            const auto path = [&](char letter) {
                return "/" + top + (letter == 'B' ? "/A/B" : "/" + std::string(1, letter));
            };
            // Made in layer 1, the components are seen from layer 0 too, so links of both layers
            // can join them.
            Make(top + "/A/B", 1);
            Make(top + "/C", 1);
            Make(top + "/D", 1);
            std::string results;
            // A link takes three characters and a blank follows all but the last: the step is 4
            // while at[3] is a blank, and 3 at the end, which lands on the terminator.
            for (const char* at = c.links; *at; at += at[3] ? 4 : 3) {
                CConfigComponent* from = At(path(at[0]).substr(1));
                const int layer = at[2] - '0';
                if (!fromRows) {
                    // Overwrite is off, so a second link in the same layer is refused even without
                    // a cycle, as in "AC0 AD0".
                    results += from->SetSuper(path(at[1]), false, layer) ? 'T' : 'F';
                    continue;
                }
                switch (from->SetSuperFromRow(path(at[1]), 90, false, layer)) {
                case CConfigComponent::SuperLink::kLinked:
                    results += 'T';
                    break;
                case CConfigComponent::SuperLink::kCycle:
                    results += 'C';
                    break;
                case CConfigComponent::SuperLink::kRefused:
                    results += 'R';
                    break;
                case CConfigComponent::SuperLink::kNotFound:
                    results += 'N';
                    break;
                }
            }
            EXPECT_EQ(results, fromRows ? c.rows : c.calls) << c.links << " rows=" << fromRows;
            for (const char letter : {'A', 'C', 'D'}) {
                std::vector<CConfigComponent*> chain;
                At(path(letter).substr(1))->GetSuperChain(chain, false, 0);
                // Among A, C and D a chain without a cycle holds at most the two others, such as C
                // and D for A.
                EXPECT_LE(chain.size(), 2u) << c.links << " " << letter << ": " << Names(chain);
            }
        }
    }
    // K0 ran "AA0", whose link was refused, so A has no link of its own here and the missing path
    // alone decides the answer.
    CConfigComponent* a = Make("K0/A");
    EXPECT_EQ(a->SetSuperFromRow("/K0/Missing", 91, false, 0),
              CConfigComponent::SuperLink::kNotFound);
    EXPECT_FALSE(a->SetSuper("/" + std::string(250, 'x'), false, 0)) << "over 250 characters";
}

TEST_F(ConfigComponentLinksTest, EveryWalkEndsOnCyclesAndAncestorsAsSupers) {
    // A and B link to each other in layer 0: A's own layer-0 link hid its layer-1 link to B
    // until it was cleared. Q links to its own parent P.
    CConfigComponent* a = Make("A/Kid", 1)->GetParent();
    CConfigComponent* b = Make("B/Shared", 1)->GetParent();
    Make("X", 1);
    a->SetAttributeValue("Color", "red", 1);
    ASSERT_TRUE(a->SetSuper("/X", false, 0));
    ASSERT_TRUE(a->SetSuper("/B", false, 1));
    // Accepted because layer 0 still sees A's link to X. Were that link cleared first, layer 0
    // would see A to B and this call would be refused as a cycle.
    ASSERT_TRUE(b->SetSuper("/A", false, 0));
    ASSERT_TRUE(a->ClearSuper(0));
    CConfigComponent* q = Make("P/Q", 1);
    CConfigComponent* p = q->GetParent();
    ASSERT_TRUE(q->SetSuper("/P", false, 1));
    Track();

    // A name that nobody has sends the search through all supers, so it returns only if it notices
    // that B leads back to A.
    EXPECT_EQ(a->FindChildComponent("Missing", false, false, 0), nullptr);
    EXPECT_EQ(a->FindAttribute("Missing", false, false, 0), nullptr);
    EXPECT_EQ(b->GetAttributeValue("Color", false, false, 0), "red");
    EXPECT_EQ(a->GetComponentCount(false, false, 0), 2);
    EXPECT_EQ(b->GetAttributeCount(false, false, 0), 1);
    std::vector<CConfigComponent*> list;
    a->GetSuperChain(list, false, 0);
    // The chain stops before it would name its own start, so A is not listed as its own super.
    EXPECT_EQ(Names(list), "B");
    list.clear();
    a->GetSubComponents(list, false, 0);
    EXPECT_EQ(Names(list), "B");
    list.clear();
    p->GetSubComponents(list, false, 0);
    EXPECT_EQ(Names(list), "Q");
    // Q has no child of its own, but its super P has one: Q itself. The lower-case name shows that
    // lookups ignore case.
    EXPECT_EQ(q->FindChildComponent("q", false, false, 0), q) << "its parent supplies it";

    struct Case {
        CConfigComponent* from;
        const char* walk;
    };
    // A and B show the same content, since each adds the other's child to its own and Color is
    // reported once.
    const Case kCases[] = {
        {a, "Color Kid()Shared()"},
        {b, "Color Kid()Shared()"},
        {p, "Q()"},
        {q, ""}, // the walk is inside Q already
    };
    for (const Case& c : kCases) {
        WalkRecorder recorder;
        c.from->Accept(recorder, false, false, 0);
        EXPECT_EQ(recorder.m_walk, c.walk) << c.from->GetName();
    }

    ASSERT_TRUE(m_root.CopyComponent("P", 0, false, false, &m_root, "P2", 0, false));
    EXPECT_EQ(Tree(*At("P2"), 0), "Q");
    // The copied Q keeps its link to the original P; it is not redirected to P2.
    EXPECT_EQ(At("P2/Q")->GetSuper(true, 0), p);
    ASSERT_TRUE(m_root.CopyComponent("A", 0, false, false, &m_root, "A2", 0, false));
    // Tree ignores supers, so Shared is now A2's own child: the copy has taken over what A saw
    // through B.
    EXPECT_EQ(Tree(*At("A2"), 0), "Kid Shared");
    EXPECT_TRUE(a->PublishSubtree(1, 0, false, false, true));
    EXPECT_TRUE(q->CopyLayerRecursive(1, 0, false, false, true));
}

// X appears three times because the cycle guard may stop only at components the walk is currently
// inside. Remembering all visited ones would lose X below U and V.
TEST_F(ConfigComponentLinksTest, WalksStillVisitASuperSharedByTwoComponents) {
    Make("S/X");
    Make("U")->SetSuper("/S", false, 0);
    Make("V")->SetSuper("/S", false, 0);
    WalkRecorder recorder;
    m_root.Accept(recorder, false, false, 0);
    EXPECT_EQ(recorder.m_walk, "S(X())U(X())V(X())");
}

TEST_F(ConfigComponentLinksTest, SubComponentsComeDirectOnesFirstThenEachOnesOwn) {
    const struct {
        const char* name;
        const char* super;
        int layer;
    } kLinks[] = {{"B", "/A", 0}, {"C", "/A", 0}, {"D", "/B", 0},
                  {"E", "/C", 0}, {"F", "/D", 0}, {"G", "/A", 1}};
    Make("A", 1);
    for (const auto& link : kLinks)
        ASSERT_TRUE(Make(link.name, 1)->SetSuper(link.super, false, link.layer)) << link.name;
    struct Case {
        const char* from;
        bool ownOnly;
        int layer;
        const char* subs;
        const char* chain;
    };
    // The order is neither by level nor plainly depth first. A in layer 0 gives its direct subs B
    // C G, then B's listing, D and F, then C's, E; by level, E would precede F. G is linked in
    // layer 1, so ownOnly drops it in layer 0, while layer 1 sees G alone.
    const Case kCases[] = {
        {"A", false, 0, "B C G D F E", ""},
        {"A", true, 0, "B C D F E", ""},
        {"A", false, 1, "G", ""},
        {"F", false, 0, "", "D B A"},
        {"G", true, 0, "", ""},
    };
    for (const Case& c : kCases) {
        std::vector<CConfigComponent*> subs;
        std::vector<CConfigComponent*> chain;
        At(c.from)->GetSubComponents(subs, c.ownOnly, c.layer);
        At(c.from)->GetSuperChain(chain, c.ownOnly, c.layer);
        EXPECT_EQ(Names(subs), c.subs) << c.from << c.ownOnly << c.layer;
        EXPECT_EQ(Names(chain), c.chain) << c.from << c.ownOnly << c.layer;
    }
}

TEST_F(ConfigComponentLinksTest, ADeletedComponentLeavesNoLinkToItBehind) {
    // The second argument is the stored row's key. Components and links get different keys, so the
    // deleted keys tell exactly which rows went.
    CConfigComponent* s = m_root.CreateChildInternal("S", 50, false, 2);
    s->CreateChildInternal("SC", 59, false, 2);
    CConfigComponent* u = m_root.CreateChildInternal("U", 51, false, 2);
    CConfigComponent* t = m_root.CreateChildInternal("T", 52, false, 0);
    CConfigComponent* t2 = m_root.CreateChildInternal("T2", 53, false, 1);
    CConfigComponent* v = m_root.CreateChildInternal("V", 57, false, 2);
    CConfigComponent* w = m_root.CreateChildInternal("W", 60, false, 0);
    using Link = CConfigComponent::SuperLink;
    ASSERT_EQ(t->SetSuperFromRow("/S", 54, false, 0), Link::kLinked);
    ASSERT_EQ(t2->SetSuperFromRow("/S", 55, false, 1), Link::kLinked);
    ASSERT_EQ(s->SetSuperFromRow("/U", 56, false, 2), Link::kLinked);
    ASSERT_EQ(v->SetSuperFromRow("/S", 58, false, 2), Link::kLinked);
    ASSERT_EQ(w->SetSuperFromRow("/S/SC", 61, false, 0), Link::kLinked);
    // Recording starts after the set-up, so the change set holds just what the removal causes.
    Track();

    ASSERT_TRUE(m_root.RemoveChild("s", 2, nullptr));
    EXPECT_EQ(m_root.FindChildComponent("S", true, false, 0), nullptr);
    const std::vector<double>& keys = m_config.GetChangeSet().GetDeletedKeys();
    // Expected are S (50) and its child SC (59), S's own link (56), the links to S from three
    // layers (54, 55, 58) and the one to SC (61). The linking components keep their rows, so 52,
    // 53, 57 and 60 are absent. The multiset leaves the order open but catches a key listed twice.
    EXPECT_EQ(std::multiset<double>(keys.begin(), keys.end()),
              (std::multiset<double>{50, 54, 55, 56, 58, 59, 61}));
    EXPECT_TRUE(m_config.GetChangeSet().GetPending().empty());
    struct Case {
        CConfigComponent* component;
        int layer;
    };
    for (const Case& c : {Case{t, 0}, Case{t2, 1}, Case{v, 2}, Case{w, 0}}) {
        EXPECT_EQ(c.component->GetSuper(false, c.layer), nullptr) << c.component->GetName();
        // The link's data must be gone from all layers, not merely fail to resolve.
        EXPECT_EQ(OwnLayers(c.component->GetSuperAttribute()), "-") << c.component->GetName();
    }
    // The other direction counts as well: U was S's super and must not keep the deleted S among
    // its sub-components.
    EXPECT_TRUE(u->GetSuperAttribute().GetSubComponentList().empty());
    std::vector<CConfigComponent*> subs;
    u->GetSubComponents(subs, false, 2);
    EXPECT_TRUE(subs.empty());
}

TEST_F(ConfigComponentLinksTest, ClearingAndReplacingLinksKeepsTheSubComponentLists) {
    CConfigComponent* base = Make("Base", 1);
    CConfigComponent* other = Make("Other", 1);
    CConfigComponent* doc = Make("Doc", 1);
    ASSERT_TRUE(doc->SetSuper("/Base", false, 1));
    ASSERT_TRUE(doc->SetSuper("/Base", false, 0));
    std::vector<CConfigComponent*> subs;
    base->GetSubComponents(subs, false, 0);
    EXPECT_EQ(Names(subs), "Doc") << "one entry per component in a walk";
    // Doc stays in Base's list as long as any layer still links them; here the link of layer 1
    // remains.
    ASSERT_TRUE(doc->ClearSuper(0));
    EXPECT_FALSE(base->GetSuperAttribute().GetSubComponentList().empty()) << "layer 1 links";
    ASSERT_TRUE(doc->SetSuper("/Other", true, 1));
    EXPECT_TRUE(base->GetSuperAttribute().GetSubComponentList().empty());
    EXPECT_EQ(other->GetSuperAttribute().GetSubComponentList().size(), 1u);
    // A failed overwrite is not without effect: the call returns false, yet the old link to Other
    // is gone and Doc has left Other's list.
    EXPECT_FALSE(doc->SetSuper("/Nowhere", true, 1)) << "an unknown path";
    EXPECT_EQ(doc->GetSuper(false, 1), nullptr) << "overwrite cleared the old link first";
    EXPECT_TRUE(other->GetSuperAttribute().GetSubComponentList().empty());
    ASSERT_EQ(doc->SetSuperFromRow("/Base", 5, false, 1), CConfigComponent::SuperLink::kLinked);
    // Replacing a link by row must move Doc from Base's list to Other's just as SetSuper does.
    ASSERT_EQ(doc->SetSuperFromRow("/Other", 6, true, 1), CConfigComponent::SuperLink::kLinked);
    EXPECT_TRUE(base->GetSuperAttribute().GetSubComponentList().empty());
    EXPECT_EQ(Names(other->GetSuperAttribute().GetSubComponentList()), "Doc");
}

} // namespace
