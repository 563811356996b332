/*
 * Drives an element's layers through writes, removals, moves and copies and checks what the owning
 * configuration's change set notes: the layers still to be written and the keys of the rows to be
 * deleted. The fixture loads stored rows while recording is suspended, turns recording on, runs a
 * short script of operations, and renders the outcome as strings to compare. The other tests cover
 * the suspended state, the difference between Clear and Reset, and the numbering of listener
 * slots.
 */
#include "configuration/config_change_set.h"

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

// A configuration read from the table: layers given stored rows (key 10 + layer) while the
// change set is suspended, then tracking on, as a load leaves it.
class ChangeSetTest : public testing::Test {
protected:
    // Layers are single digits: "02" gives layer 0 the key 10 and layer 2 the key 12.
    void Load(TestElement& element, const std::string& storedLayers) {
        for (const char layer : storedLayers)
            element.SetLayerData(layer - '0', Data("stored", 10 + (layer - '0')), false);
    }
    // Operations separated by blanks: "+L" new data, "*L" overwrite, "-L" remove, "mF>T" move,
    // "cF>T" copy (both with overwrite).
    void Apply(TestElement& element, const std::string& ops) {
        std::istringstream in(ops);
        for (std::string op; in >> op;) {
            // The layer is the second character and a copy's target the fourth, so both must be
            // one digit: "m0>2" moves layer 0 onto layer 2.
            const int layer = op[1] - '0';
            if (op[0] == '+' || op[0] == '*')
                element.SetLayerData(layer, Data("new"), op[0] == '*');
            else if (op[0] == '-')
                element.RemoveLayer(layer);
            else
                element.CopyLayer(layer, op[3] - '0', op[0] == 'm', true);
        }
    }
    // The pending layers of the element, e.g. "0 2".
    std::string Pending(const TestElement& element) {
        std::string layers;
        // The change set belongs to the shared owner, so an entry left over from another element
        // fails here.
        for (const auto& [pending, layer] : m_owner.GetChangeSet().GetPending()) {
            EXPECT_EQ(pending, &element);
            layers += (layers.empty() ? "" : " ") + std::to_string(layer);
        }
        return layers;
    }
    std::string Deleted() {
        std::string keys;
        for (const double key : m_owner.GetChangeSet().GetDeletedKeys())
            keys += (keys.empty() ? "" : " ") + std::to_string(static_cast<int>(key));
        return keys;
    }
    // Each layer's own change state and key, "state/key", or "." without own data.
    std::string States(const TestElement& element) {
        std::string states;
        for (int layer = 0; layer <= element.GetLastLayer(); ++layer) {
            states += states.empty() ? "" : " ";
            // Key 0 means that no stored row is behind the data: "2/0" is an insert, "1/11" an
            // update of row 11, "0/11" that row untouched.
            const AttributeLayerData* data = element.FindLayerData(layer, true);
            states += data ? std::to_string(data->m_changeState) + "/" +
                                 std::to_string(static_cast<int>(data->m_QELKEY))
                           : ".";
        }
        return states;
    }

    Configuration m_owner;
};

TEST_F(ChangeSetTest, RecordsInsertsUpdatesAndDeletesByChangeState) {
    struct Case {
        const char* name;
        const char* stored; // layers holding rows of the table
        const char* ops;
        const char* pending;
        const char* deleted;
        const char* states;
    };
    // A target keeps its own identity when data arrives. With rows 10 and 12 in layers 0 and 2,
    // "m0>2" deletes key 10, and layer 2 becomes an update that still has key 12, not an insert.
    const Case kCases[] = {
        {"new data is an insert", "", "+1", "1", "", ". 2/0 ."},
        {"created and removed before a save", "", "+1 -1", "", "", ". . ."},
        {"an overwritten insert stays an insert", "", "+1 *1", "1", "", ". 2/0 ."},
        {"a stored row overwritten is an update", "1", "*1", "1", "", ". 1/11 ."},
        {"an update overwritten stays an update", "1", "*1 *1", "1", "", ". 1/11 ."},
        {"a stored row removed is a delete", "1", "-1", "", "11", ". . ."},
        {"a stored row overwritten then removed", "1", "*1 -1", "", "11", ". . ."},
        {"deleted keys in removal order", "012", "-2 -0 -1", "", "12 10 11", ". . ."},
        {"refused data records nothing", "1", "+1", "", "", ". 0/11 ."},
        {"move of a stored row", "0", "m0>1", "1", "10", ". 2/0 ."},
        {"move of an updated row", "0", "*0 m0>1", "1", "10", ". 2/0 ."},
        {"move of a new datum", "", "+0 m0>1", "1", "", ". 2/0 ."},
        {"copy keeps the source", "0", "c0>2", "2", "", "0/10 . 2/0"},
        {"copy onto a stored row updates it", "02", "m0>2", "2", "10", ". . 1/12"},
        {"copy onto a new datum stays an insert", "0", "+2 m0>2", "2", "10", ". . 2/0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Recording must be suspended before Load, or the loaded rows would count as changes;
        // SetTracking(false) below lifts the suspension.
        m_owner.GetChangeSet().Reset(true);
        TestElement element(&m_owner, 3);
        Load(element, c.stored);
        m_owner.GetChangeSet().SetTracking(false);
        Apply(element, c.ops);
        EXPECT_EQ(Pending(element), c.pending);
        EXPECT_EQ(Deleted(), c.deleted);
        EXPECT_EQ(States(element), c.states);
        EXPECT_EQ(m_owner.GetChangeSet().HasChanges(), *c.pending || *c.deleted);
        // The pending list holds the element's address, so it is emptied before the element goes
        // out of scope.
        m_owner.GetChangeSet().Reset(true);
    }
}

TEST_F(ChangeSetTest, SuspendedOrClearedRecordsNothing) {
    CConfigChangeSet& changes = m_owner.GetChangeSet();
    EXPECT_TRUE(changes.IsRecordingSuspended());
    EXPECT_TRUE(changes.AreListenersSuspended());
    TestElement element(&m_owner, 2);
    Load(element, "1");
    element.SetLayerData(0, Data("a"), false);
    element.RemoveLayer(1);
    EXPECT_FALSE(changes.HasChanges());
    EXPECT_EQ(States(element), "0/0 .") << "suspended: the states stay as given";

    // Layer 0 was filled while suspended and kept state 0, so its removal now counts as that of a
    // stored row and lists its key, 0. Data created with recording on would have state 2 and leave
    // no deleted key.
    changes.SetTracking(false);
    element.RemoveLayer(0);
    element.SetLayerData(1, Data("b"), false);
    EXPECT_EQ(Deleted(), "0");
    EXPECT_EQ(Pending(element), "1");
    changes.Clear();
    EXPECT_FALSE(changes.HasChanges());
    EXPECT_FALSE(changes.IsRecordingSuspended()) << "Clear keeps the flags";
    changes.Reset(true);
    EXPECT_TRUE(changes.IsRecordingSuspended());
    EXPECT_TRUE(changes.AreListenersSuspended());
}

class NullListener : public CConfigChangeListener {
public:
    void ComponentChanged(int, int, CConfigComponent*) override {}
    void AttributeChanged(int, int, CConfigAttribute*) override {}
    void SuperAttributeChanged(int, int, CSuperAttribute*) override {}
    void AbstractAttributeChanged(int, int, CAbstractAttribute*) override {}
};

// A listener's slot number is its handle, so removing one must not shift the others: the slot
// becomes null and is handed out again later.
TEST_F(ChangeSetTest, ListenerSlotsAreReusedFromTheFirstFreeOne) {
    CConfigChangeSet& changes = m_owner.GetChangeSet();
    NullListener a, b, c, d;
    EXPECT_EQ(changes.AddListener(&a), 0u);
    EXPECT_EQ(changes.AddListener(&b), 1u);
    EXPECT_EQ(changes.AddListener(&c), 2u);
    changes.RemoveListener(1);
    changes.RemoveListener(0);
    EXPECT_EQ(changes.GetListeners(), (std::vector<CConfigChangeListener*>{nullptr, nullptr, &c}));
    EXPECT_EQ(changes.AddListener(&d), 0u);
    // Just this slot goes; the empty slot 1 before it stays in the list and is the one the next
    // AddListener returns.
    changes.RemoveListener(2); // the last slot is dropped
    changes.RemoveListener(7); // no such slot
    EXPECT_EQ(changes.GetListeners(), (std::vector<CConfigChangeListener*>{&d, nullptr}));
    EXPECT_EQ(changes.AddListener(&a), 1u);
}

} // namespace
