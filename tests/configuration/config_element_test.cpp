/*
 * Checks the layer slots that every element is built on: which layer has own data, what the others
 * see through it, and how adding, removing, copying and moving a layer changes that view. Most of
 * it is table driven: Apply runs a short operation string on a fresh element and returns one
 * letter per operation, and Show then prints what each layer displays. The remaining tests call
 * the accessors directly, with a single own layer at first and finally on an element with no
 * layers at all.
 */
#include "configuration/config_element.h"

#include "configuration/configuration.h"
#include "configuration/test_element.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using configtest::Data;
using configtest::TestElement;

// Runs operations separated by blanks on the element and returns their results as "T"/"F":
// "+L=v" sets layer L to v, "*L=v" the same with overwrite, "-L" removes layer L, "mF>T" moves
// layer F to T (remove source, overwrite), "cF>T" copies without removing.
std::string Apply(TestElement& element, const std::string& ops) {
    std::istringstream in(ops);
    std::string results;
    // The blank ends an operation, so a value cannot contain one. Layers are single digits at
    // fixed places: in "m2>0" position 1 is the source and position 3 the target.
    for (std::string op; in >> op;) {
        const int layer = op[1] - '0';
        // Stays false for an unknown operation, which then shows up as an F in the results.
        bool ok = false;
        switch (op[0]) {
        case '+':
        case '*':
            ok = element.SetLayerData(layer, Data(op.substr(3)), op[0] == '*');
            break;
        case '-':
            ok = element.RemoveLayer(layer);
            break;
        case 'm':
        case 'c':
            ok = element.CopyLayer(layer, op[3] - '0', op[0] == 'm', true);
            break;
        }
        results += ok ? 'T' : 'F';
    }
    return results;
}

// Each layer's visible value with '*' when it is own data, '.' for a layer without data.
std::string Show(const TestElement& element) {
    std::string shown;
    for (int layer = 0; layer <= element.GetLastLayer(); ++layer) {
        if (!shown.empty())
            shown += ' ';
        // Reads with fall-through, so a borrowed value is printed too; HasOwnData decides whether
        // it gets the star.
        const std::optional<std::string> value = element.FindValue(layer, false);
        shown += value ? *value + (element.HasOwnData(layer) ? "*" : "") : ".";
    }
    return shown;
}

TEST(ConfigElementTest, LayersFallThroughToTheNearestMoreGeneralOwnData) {
    struct Case {
        const char* ops;
        const char* results;
        const char* layers;
    };
    // In "+0=a +1=b +2=g -1" layer 1 loses b and shows g from layer 2, while layer 0 keeps its own
    // a. In "+2=g m2>0" the value moves to layer 0, and layer 1, which only borrowed it, is left
    // with nothing. In the last case layer 2 cannot be copied onto itself, and layer 1 has no own
    // data to copy or move.
    const Case kCases[] = {
        {"+2=g", "T", "g g g*"},
        {"+0=a +2=g -2", "TTT", "a* . ."},
        {"+0=a +2=g -2 -0", "TTTT", ". . ."},
        {"+0=a +1=b", "TT", "a* b* ."},
        {"+1=b +0=a -0", "TTT", "b b* ."},
        {"+2=g +0=a -0", "TTT", "g g g*"},
        {"+0=a +1=b +2=g -1", "TTTT", "a* g g*"},
        {"+2=g +1=b -2", "TTT", "b b* ."},
        {"+1=b +1=c", "TF", "b b* ."},
        {"+1=b *1=c", "TT", "c c* ."},
        {"-1 +1=b -1 -1", "FTTF", ". . ."},
        {"+3=x -3 +9=x", "FFF", ". . ."},
        {"+2=g c2>0", "TT", "g* g g*"},
        {"+2=g m2>0", "TT", "g* . ."},
        {"+0=a +2=g m2>0", "TTT", "g* . ."},
        {"+2=g c2>2 c1>0 m1>0", "TFFF", "g g g*"},
    };
    Configuration owner;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ops);
        TestElement element(&owner, 3);
        EXPECT_EQ(Apply(element, c.ops), c.results);
        EXPECT_EQ(Show(element), c.layers);
        // Counts the own layers one by one to check the element's own count and IsEmpty against
        // them after each series of operations.
        unsigned own = 0;
        for (int layer = 0; layer < 3; ++layer)
            own += element.HasOwnData(layer) ? 1 : 0;
        EXPECT_EQ(element.GetOwnDataCount(), own);
        EXPECT_EQ(element.IsEmpty(), own == 0);
    }
}

TEST(ConfigElementTest, SlotsAnswerPerLayer) {
    Configuration owner;
    TestElement element(&owner, 3);
    EXPECT_EQ(element.GetLayerCount(), 3u);
    EXPECT_EQ(element.GetLastLayer(), 2);
    EXPECT_EQ(element.NextOwnLayer(0), -1);
    element.SetLayerData(2, Data("g", 7), false);

    EXPECT_FALSE(element.HasOwnData(1));
    EXPECT_TRUE(element.IsLayerSet(1));
    EXPECT_TRUE(element.HasLayerData(false, 1));
    EXPECT_FALSE(element.HasLayerData(true, 1));
    EXPECT_EQ(element.FindLayerData(1, true), nullptr);
    // Both calls give the same address: a layer without own data shares the data of the layer
    // behind it and holds no copy.
    EXPECT_EQ(element.FindLayerData(1, false), element.FindLayerData(2, true));
    EXPECT_EQ(element.GetLayerData(0, false).m_QELKEY, 7);
    EXPECT_EQ(element.GetValue(1, false), "g");
    EXPECT_THROW(element.GetLayerData(1, true), bool);
    EXPECT_THROW(element.GetValue(1, true), bool);
    EXPECT_THROW(element.GetChangeState(1, true), bool);
    // The value comes first and the layer second. Writing needs own data: layers 1 and 0 only see
    // through to layer 2, so both setters throw and do not change the shared data by accident.
    EXPECT_THROW(element.SetChangeState(1, 1), bool);
    EXPECT_THROW(element.SetLayerKey(3, 0), bool);
    EXPECT_FALSE(element.FindValue(5, false));

    // Changing layer 2 is at once visible from layer 0, because that reads the same data.
    element.SetLayerKey(9, 2);
    element.SetChangeState(1, 2);
    EXPECT_EQ(element.GetLayerData(0, false).m_QELKEY, 9);
    EXPECT_EQ(element.GetChangeState(0, false), 1);

    struct Next {
        int from;
        int want;
    };
    // The search includes its starting layer, treats a negative start like 0, and gives -1 when it
    // starts past the last layer.
    for (const Next& n : {Next{0, 2}, Next{2, 2}, Next{-1, 2}, Next{3, -1}}) {
        SCOPED_TRACE(n.from);
        EXPECT_EQ(element.NextOwnLayer(n.from), n.want);
    }
    element.SetLayerData(0, Data("a"), false);
    EXPECT_EQ(element.NextOwnLayer(0), 0);
    EXPECT_EQ(element.NextOwnLayer(1), 2);
    element.RemoveLayer(2);
    EXPECT_EQ(element.NextOwnLayer(1), -1) << "the last layer has no own data";

    // A tag needs only a valid layer, not own data: layer 1 has none here and still takes 42,
    // while layer 3 does not exist and is refused.
    EXPECT_TRUE(element.SetLayerTag(42, 1));
    EXPECT_FALSE(element.SetLayerTag(1, 3));
    EXPECT_EQ(element.GetLayerTag(1), 42u);
    EXPECT_EQ(element.GetLayerTag(0), 0u);
    EXPECT_FALSE(element.IsVisited());
    element.SetVisited(true);
    EXPECT_TRUE(element.IsVisited());
    EXPECT_EQ(element.GetConfiguration(), &owner);
    EXPECT_EQ(element.GetLayerProfile(0), 0) << "the configuration has no layers";
}

TEST(ConfigElementTest, ElementWithoutLayers) {
    Configuration owner;
    TestElement element(&owner, 0);
    EXPECT_EQ(element.GetLastLayer(), -1);
    EXPECT_TRUE(element.IsEmpty());
    // With no slots even layer 0 is out of range, and overwrite does not help.
    EXPECT_FALSE(element.SetLayerData(0, Data("a"), true));
    EXPECT_EQ(element.NextOwnLayer(0), -1);
}

} // namespace
