/*
 * Checks that component objects and iterators notice when the component behind them is gone, and
 * answer E_UNEXPECTED from then on. The tests obtain objects and iterators while the component
 * exists, make it disappear, and then send the same list of calls to what they still hold. The
 * component may be removed or renamed, its tree loaded anew, or its whole configuration deleted.
 * Valid arguments are used throughout, so the expected code can come only from the state of the
 * object. Moving an iterator is treated apart from reading its entry, because the steps work on a
 * snapshot.
 */
#include "configuration/configuration_component.h"

#include "component_tree.h"
#include "config_objects.h"
#include "store_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using objtest::B;
using objtest::Child;
using objtest::Wrap;

// Every method of the object called with good arguments: (method, result).
std::vector<std::pair<std::string, HRESULT>> EveryCall(IConfigurationComponent* object,
                                                       IConfigurationComponent* other) {
    // The outputs are shared by several calls and their contents are never looked at; just the
    // result codes are returned.
    CComBSTR text;
    LONG number = 0;
    VARIANT_BOOL flag = 0;
    CComPtr<IConfigurationComponent> component;
    CComPtr<IConfigurationAttributeIterator> attributes;
    CComPtr<IConfigurationComponentIterator> components;
    // The variant borrows the text of childName and doesn't own it. childName must therefore live
    // until the calls are done, and the variant must not be cleared, or the text would be freed
    // twice.
    VARIANT name;
    name.vt = VT_BSTR;
    CComBSTR childName = B("child");
    name.bstrVal = childName;
    // Entries of a braced list are evaluated from left to right, so the calls run in the order
    // written. A new method of the interface needs a line here to be covered by the tests below.
    return {
        {"GetAttribute", object->GetAttribute(B("x"), VARIANT_FALSE, &text)},
        {"SetAttribute", object->SetAttribute(B("x"), B("2"), VARIANT_FALSE)},
        {"RemoveAttribute", object->RemoveAttribute(B("x"))},
        {"CreateAttribute", object->CreateAttribute(B("y"))},
        {"GetChildComponent", object->GetChildComponent(name, VARIANT_FALSE, &component)},
        {"GetAttributeCount", object->GetAttributeCount(VARIANT_FALSE, &number)},
        {"GetComponentCount", object->GetComponentCount(VARIANT_FALSE, &number)},
        {"GetSuper", object->GetSuper(&component)},
        {"GetAttributeIterator", object->GetAttributeIterator(VARIANT_FALSE, &attributes)},
        {"GetComponentIterator", object->GetComponentIterator(VARIANT_FALSE, &components)},
        {"GetSubIterator", object->GetSubIterator(&components)},
        {"GetSuperIterator", object->GetSuperIterator(&components)},
        {"CreateChild", object->CreateChild(B("new"), &component)},
        {"RemoveChild", object->RemoveChild(B("child"))},
        {"get_Name", object->get_Name(&text)},
        {"put_Name", object->put_Name(B("renamed"))},
        {"get_Abstract", object->get_Abstract(&flag)},
        {"put_Abstract", object->put_Abstract(VARIANT_TRUE)},
        {"SetSuper", object->SetSuper(other)},
        {"SetSuper null", object->SetSuper(nullptr)},
        {"GetFullPathName", object->GetFullPathName(&text)},
        {"GetProfile", object->GetProfile(&number)},
        {"Publish", object->Publish()},
        {"Save", object->Save(VARIANT_FALSE)},
        {"Purge", object->Purge()},
        {"RestoreDefaults", object->RestoreDefaults()},
    };
}

// Expects the object to be stale and the other one to be alive. With a live second object, a
// failing SetSuper can be put down to the first.
void ExpectAllUnexpected(IConfigurationComponent* object, IConfigurationComponent* other) {
    for (const auto& [method, result] : EveryCall(object, other))
        EXPECT_EQ(result, E_UNEXPECTED) << method;
}

// Reads of the iterators' current entries: (what, result).
std::vector<std::pair<std::string, HRESULT>>
IteratorReads(IConfigurationAttributeIterator* attributes,
              IConfigurationComponentIterator* components) {
    // Both iterators must stand on an entry when this is called. On an empty list or past the end
    // the reads give E_FAIL, which would hide the difference the tests look for.
    CComBSTR text;
    CComPtr<IConfigurationComponent> component;
    return {
        {"get_Name", attributes->get_Name(&text)},
        {"get_value", attributes->get_value(&text)},
        {"get_Component", components->get_Component(&component)},
    };
}

class ConfigObjectsStaleTest : public configtest::ComponentTree {};

TEST_F(ConfigObjectsStaleTest, AnObjectThatWrapsNothingAnswersUnexpected) {
    // An object created directly, with no component ever attached, has to behave like one whose
    // component was deleted.
    CComPtr<CConfigurationComponent> empty(new CConfigurationComponent);
    CComPtr<IConfigurationComponent> other = Wrap(Make("other"));
    ExpectAllUnexpected(empty, other);
}

TEST_F(ConfigObjectsStaleTest, ObjectsAndEntriesOfDeletedComponentsAnswerUnexpected) {
    Make("p");
    // Lies outside "p", so it survives every removal below and stays a valid argument for
    // SetSuper.
    Make("kept", 2);
    // Declared before the table because the functions in it capture the variable by reference.
    // Each round assigns the current "p" before calling them.
    CComPtr<IConfigurationComponent> parent;
    CComPtr<IConfigurationComponent> other = Wrap(At("kept"));
    // Each way a component leaves the tree, applied to a fresh "p/gone".
    struct Case {
        const char* how;
        std::function<HRESULT(IConfigurationComponent* gone)> remove;
    } cases[] = {
        {"RemoveChild", [&](IConfigurationComponent*) { return parent->RemoveChild(B("gone")); }},
        {"RestoreDefaults", [&](IConfigurationComponent* gone) { return gone->RestoreDefaults(); }},
        {"rename through another object",
         [&](IConfigurationComponent*) { return Child(parent, "gone")->put_Name(B("moved")); }},
        {"RemoveChild of its parent",
         [&](IConfigurationComponent*) { return Wrap(&m_root)->RemoveChild(B("p")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Creates the whole path in one call and puts an attribute on "gone", the parent of the
        // returned child. That gives the attribute iterator an entry to stand on.
        Make("p/gone/child")->GetParent()->CreateAttribute("x", "1", false, 0);
        parent = Wrap(At("p"));
        CComPtr<IConfigurationComponent> gone = Child(parent, "gone");
        ASSERT_NE(gone, nullptr);
        CComPtr<IConfigurationAttributeIterator> attributes;
        CComPtr<IConfigurationComponentIterator> children;
        // Both iterators are taken before the removal. The first stands on the attribute of "gone"
        // and the second on "gone" itself, the sole child of "p".
        ASSERT_EQ(gone->GetAttributeIterator(VARIANT_FALSE, &attributes), S_OK);
        ASSERT_EQ(parent->GetComponentIterator(VARIANT_FALSE, &children), S_OK);

        ASSERT_EQ(c.remove(gone), S_OK);
        ExpectAllUnexpected(gone, other);
        for (const auto& [what, result] : IteratorReads(attributes, children))
            EXPECT_EQ(result, E_UNEXPECTED) << what;
        // The iterators still step through their snapshots.
        EXPECT_EQ(attributes->Next(), S_OK);
        EXPECT_EQ(children->Reset(), S_OK);
        // Clears "p" for the next round. The result is not checked, because in the last case "p"
        // has already been removed and the call fails.
        Wrap(&m_root)->RemoveChild(B("p"));
    }
}

TEST(ConfigObjectsStaleStoreTest, ObjectsOutlivingTheirTreeOrConfigurationAnswerUnexpected) {
    cfgtest::StoreTable store;
    store.GlobalTree();
    std::unique_ptr<Configuration> session = store.Open("USER:ANN");
    ASSERT_NE(session, nullptr);
    // A second configuration supplies the live argument, since both ways of ending the first would
    // also invalidate a component taken from it.
    std::unique_ptr<Configuration> another = store.Open("USER:BOB");
    ASSERT_NE(another, nullptr);
    CComPtr<IConfigurationComponent> other = Wrap(another->GetRoot());
    // The order matters: the new load leaves the session usable for the next round, whereas the
    // second case destroys it and so has to be last.
    struct Case {
        const char* how;
        std::function<void()> end;
    } cases[] = {
        {"a new Load", [&] { ASSERT_TRUE(session->Load("USER:ANN", true)); }},
        {"the configuration deleted", [&] { session.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Looked up anew in each round, because the load in the first round has invalidated the
        // earlier object.
        CComPtr<IConfigurationComponent> vuv =
            Wrap(session->GetRoot()->FindChildComponent("QEL:vuv", true, false, 0));
        // Puts an entry into the attribute iterator and leaves a change unsaved. Such a change
        // must not keep the object usable after the load or the deletion.
        ASSERT_EQ(vuv->SetAttribute(B("note"), B("unsaved"), VARIANT_FALSE), S_OK);
        CComPtr<IConfigurationAttributeIterator> attributes;
        CComPtr<IConfigurationComponentIterator> children;
        ASSERT_EQ(vuv->GetAttributeIterator(VARIANT_FALSE, &attributes), S_OK);
        ASSERT_EQ(vuv->GetComponentIterator(VARIANT_FALSE, &children), S_OK);
        c.end();
        ExpectAllUnexpected(vuv, other);
        for (const auto& [what, result] : IteratorReads(attributes, children))
            EXPECT_EQ(result, E_UNEXPECTED) << what;
    }
}

} // namespace
