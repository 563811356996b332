/*
 * Exercises the COM objects that stand for configuration components, using a small tree of layers
 * that each test builds itself. A test creates nodes and data directly on the C++ tree, wraps a
 * node in an interface pointer, calls through that interface, and then compares result codes,
 * returned texts and the layers that hold data. The direct setup matters because it puts data in
 * group or global layers, whereas the creating calls tested here go through the object. Iterators
 * are taken from a component object and walked by shared helpers. The last test adds a throwing
 * listener to the change set to see how a failure inside a call is reported.
 */
#include "configuration/configuration_component.h"

#include "component_tree.h"
#include "config_objects.h"
#include "configuration/config_change_set.h"
#include "profile_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using objtest::B;
using objtest::Get;
using objtest::NameOf;
using objtest::Text;
using objtest::Wrap;
using Strings = std::vector<std::string>;

// Three layers: 0 the user's own profile, 1 the group's, 2 the global one.
class ConfigObjectsTest : public configtest::ComponentTree {
protected:
    // The layers in which the component's attribute has own data ("-" when it has none).
    std::string AttributeLayers(CConfigComponent* component, const std::string& name) {
        // The lookup must leave supers out: an attribute that is visible only through a super has
        // to read "-" here, although the object still returns its value. A result such as "01"
        // means own data in layers 0 and 1.
        CConfigAttribute* attribute = component->FindAttribute(name, true, false, 0);
        return attribute ? OwnLayers(*attribute) : "-";
    }
};

// Builds an index argument for GetChildComponent. A VT_I4 variant owns no memory, so callers can
// pass the result as a temporary and never clear it.
VARIANT Position(LONG index) {
    VARIANT variant;
    variant.vt = VT_I4;
    variant.lVal = index;
    return variant;
}

TEST_F(ConfigObjectsTest, QueryInterfaceAnswersItsOwnInterfaceIUnknownAndTheNullIdOnly) {
    CComPtr<IConfigurationComponent> component = Wrap(Make("a"));
    CComPtr<IConfigurationAttributeIterator> attributes;
    CComPtr<IConfigurationComponentIterator> children;
    ASSERT_EQ(component->GetAttributeIterator(VARIANT_FALSE, &attributes), S_OK);
    ASSERT_EQ(component->GetComponentIterator(VARIANT_FALSE, &children), S_OK);
    // Pairs each object with its one interface and with the address of its most derived object.
    // dynamic_cast to void* yields that address, which need not equal the interface pointer, so
    // the null id check can compare against the real object.
    struct Case {
        IUnknown* object;
        IID own;
        void* implementation;
    };
    const Case cases[] = {
        {component, IID_IConfigurationComponent, dynamic_cast<void*>(component.p)},
        {attributes, IID_IConfigurationAttributeIterator, dynamic_cast<void*>(attributes.p)},
        {children, IID_IConfigurationComponentIterator, dynamic_cast<void*>(children.p)},
    };
    // IID_IDispatch is refused by all three objects. The other ids are each the own interface of
    // one object, which the loop skips for that object and expects the remaining two to refuse.
    const IID others[] = {IID_IDispatch, IID_IConfigurationComponent,
                          IID_IConfigurationAttributeIterator, IID_IConfigurationComponentIterator};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.implementation);
        for (const IID& iid : {IID_IUnknown, c.own}) {
            void* found = nullptr;
            ASSERT_EQ(c.object->QueryInterface(iid, &found), S_OK);
            ASSERT_NE(found, nullptr);
            // A successful QueryInterface has added a reference, so it is given back here. Without
            // this the objects would leak and never be destroyed.
            static_cast<IUnknown*>(found)->Release();
        }
        for (const IID& iid : others) {
            if (iid == c.own)
                continue;
            // Starts as a non-null pointer so that the null check below proves the refusal cleared
            // it, rather than leaving the caller's value alone.
            void* found = &found;
            EXPECT_EQ(c.object->QueryInterface(iid, &found), E_NOINTERFACE);
            EXPECT_EQ(found, nullptr);
        }
        // The null id gives the implementing object itself and adds no reference.
        const ULONG before = c.object->AddRef();
        // AddRef returns the new count, so the pair leaves the count as it was while recording
        // what one extra reference gives. If the null id query took a reference, the second AddRef
        // would return one more than this number.
        c.object->Release();
        void* self = nullptr;
        EXPECT_EQ(c.object->QueryInterface(IID_NULL, &self), S_OK);
        EXPECT_EQ(self, c.implementation);
        EXPECT_EQ(c.object->AddRef(), before);
        c.object->Release();
    }
}

// The component's name takes precedence over a stored attribute called exactly "Name". "NAME"
// misses that special case and falls through to the ordinary lookup, which ignores case and finds
// the stored value "attribute".
TEST_F(ConfigObjectsTest, GetAttributeGivesTheOwnNameForNameAndVisibleValuesOtherwise) {
    CConfigComponent* box = Make("Box");
    box->CreateAttribute("Name", "attribute", false, 0);
    box->CreateAttribute("Color", "red", false, 0);
    // Size exists only on the super, and only in the global layer. It is therefore visible by
    // default and not found as soon as the caller asks to ignore supers.
    CConfigComponent* super = Make("Base", 2);
    super->CreateAttribute("Size", "large", false, 2);
    ASSERT_TRUE(box->SetSuper("/Base", false, 0));
    CComPtr<IConfigurationComponent> object = Wrap(box);
    // The Get helper turns a failed call into its result code in angle brackets, so one string
    // comparison covers both values and failures.
    const std::string notFound = "<" + std::to_string(E_VTL_NOTFOUND) + ">";
    struct Case {
        const char* name;
        bool ignoreSuper;
        std::string want;
    } cases[] = {
        {"Name", false, "Box"},
        {"NAME", false, "attribute"}, // only the exact "Name" is the
                                      // component's name
        {"color", false, "red"},
        {"Size", false, "large"},
        {"Size", true, notFound},
        {"Super", false, notFound}, // the super link is no attribute
        {"Abstract", false, notFound},
        {"missing", false, notFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(object, c.name, c.ignoreSuper), c.want) << c.name << " " << c.ignoreSuper;
}

// Setting a value compares it with what would be visible without the user's own data. An equal
// value leaves no data in layer 0, and a different one is kept there. For example, "mine" over the
// group's "group" gives layers "01"; setting "group" again drops the own copy and leaves "1",
// while the read still returns "group".
TEST_F(ConfigObjectsTest, SetAttributeStoresOwnDataOnlyWhereTheVisibleValueDiffers) {
    CConfigComponent* base = Make("Base", 1);
    base->CreateAttribute("y", "inherited", false, 1);
    struct Case {
        const char* own; // the user's own value before, or null
        const char* name;
        const char* value;
        const char* wantLayers; // the layers with own data of the attribute afterwards
    } cases[] = {
        {nullptr, "x", "group", "1"},     // already visible: nothing stored
        {nullptr, "x", "mine", "01"},     //
        {"mine", "x", "group", "1"},      // back to the group's value: the own copy goes
        {"mine", "x", "other", "01"},     // overwritten in place
        {nullptr, "y", "inherited", "-"}, // shown by the super: nothing stored
        {nullptr, "y", "mine", "0"},      //
        {nullptr, "new", "", "0"},        // an empty value is a value
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own component, c0 to c6, so that data stored by one row can't change
        // the starting point of the next.
        const std::string path = "c" + std::to_string(n++);
        SCOPED_TRACE(path + " " + c.name + "=" + c.value);
        CConfigComponent* component = Make(path, 1);
        // Every component starts with x in the group layer and inherits y from Base, so an x row
        // begins at "1" and a y row begins at "-". Only rows with an own value add layer 0 before
        // the call.
        component->CreateAttribute("x", "group", false, 1);
        ASSERT_TRUE(component->SetSuper("/Base", false, 1));
        if (c.own) {
            ASSERT_NE(component->CreateAttribute("x", c.own, false, 0), nullptr);
        }
        CComPtr<IConfigurationComponent> object = Wrap(component);
        EXPECT_EQ(object->SetAttribute(B(c.name), B(c.value), VARIANT_FALSE), S_OK);
        EXPECT_EQ(Get(object, c.name), c.value);
        // The value read back can't tell a stored copy from one showing through, so the layers are
        // checked as well. In the row that sets y to "inherited", the read succeeds and the layers
        // must still be "-".
        EXPECT_EQ(AttributeLayers(component, c.name), c.wantLayers);
    }
}

// RemoveChild can take away only the user's own data. If the child still shows afterwards, from a
// more general layer or from the super, the caller gets E_ACCESSDENIED; a name that was never
// there gives E_FAIL instead.
TEST_F(ConfigObjectsTest, RemoveChildIsDeniedWhileTheChildStaysVisible) {
    CConfigComponent* base = Make("Base", 2);
    base->CreateChild("fromSuper", false, 2);
    CConfigComponent* parent = Make("Parent");
    ASSERT_TRUE(parent->SetSuper("/Base", false, 0));
    Make("Parent/own");
    // The same child is made in layer 0 and then in layer 2, so removal has something to delete
    // and something that remains.
    Make("Parent/both");
    Make("Parent/both", 2);
    Make("Parent/general", 2);
    CComPtr<IConfigurationComponent> object = Wrap(parent);
    struct Case {
        const char* name;
        HRESULT want;
        bool visibleAfter;
    } cases[] = {
        {"own", S_OK, false},
        {"both", E_ACCESSDENIED, true}, // the layer-0 data goes, the global one shows
        {"general", E_ACCESSDENIED, true},
        {"fromSuper", E_ACCESSDENIED, true},
        {"missing", E_FAIL, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(object->RemoveChild(B(c.name)), c.want) << c.name;
        EXPECT_EQ(objtest::Child(object, c.name) != nullptr, c.visibleAfter) << c.name;
    }
    // A denied removal is not a call without effect. The layer 0 data of "both" is gone and only
    // the global layer is left, so a caller must not read E_ACCESSDENIED as "nothing changed".
    EXPECT_EQ(OwnLayers(*parent->FindChildComponent("both", true, false, 0)), "2");
}

// A component without attributes, children, subs or supers still hands out iterators successfully.
// The emptiness shows only when an entry is read or Next is called, both of which give E_FAIL.
TEST_F(ConfigObjectsTest, EmptyIteratorsFailAtOnceAndResetStaysEmpty) {
    CComPtr<IConfigurationComponent> object = Wrap(Make("lonely"));
    CComPtr<IConfigurationAttributeIterator> attributes;
    ASSERT_EQ(object->GetAttributeIterator(VARIANT_FALSE, &attributes), S_OK);
    CComBSTR text;
    EXPECT_EQ(attributes->get_Name(&text), E_FAIL);
    EXPECT_EQ(attributes->get_value(&text), E_FAIL);
    EXPECT_EQ(attributes->Next(), E_FAIL);
    // Reset succeeds even with nothing to go back to, so its result says nothing about whether an
    // entry can be read. The Next that follows still fails.
    EXPECT_EQ(attributes->Reset(), S_OK);
    EXPECT_EQ(attributes->Next(), E_FAIL);

    // The three ways of getting a component iterator share one interface, so they run through the
    // same checks. The index in the failure messages follows this order: children, subs, supers.
    const std::function<HRESULT(IConfigurationComponentIterator**)> makers[] = {
        [&](IConfigurationComponentIterator** out) {
            return object->GetComponentIterator(VARIANT_FALSE, out);
        },
        [&](IConfigurationComponentIterator** out) { return object->GetSubIterator(out); },
        [&](IConfigurationComponentIterator** out) { return object->GetSuperIterator(out); },
    };
    for (std::size_t i = 0; i < std::size(makers); ++i) {
        CComPtr<IConfigurationComponentIterator> iterator;
        ASSERT_EQ(makers[i](&iterator), S_OK) << i;
        CComPtr<IConfigurationComponent> component;
        EXPECT_EQ(iterator->get_Component(&component), E_FAIL) << i;
        EXPECT_EQ(component, nullptr) << i;
        EXPECT_EQ(iterator->Next(), E_FAIL) << i;
    }
}

// An iterator copies its list of entries when it is made. Children and attributes created later
// appear only in iterators requested after that, and Reset rewinds the old list instead of reading
// the tree again.
TEST_F(ConfigObjectsTest, IteratorsKeepTheirSnapshotAndStepThroughIt) {
    CConfigComponent* parent = Make("p");
    // Made in the order b, a to show that the iterator returns entries by name and not by
    // creation.
    Make("p/b");
    Make("p/a");
    parent->CreateAttribute("k", "1", false, 0);
    CComPtr<IConfigurationComponent> object = Wrap(parent);
    CComPtr<IConfigurationComponentIterator> children;
    CComPtr<IConfigurationAttributeIterator> attributes;
    ASSERT_EQ(object->GetComponentIterator(VARIANT_FALSE, &children), S_OK);
    ASSERT_EQ(object->GetAttributeIterator(VARIANT_FALSE, &attributes), S_OK);

    CComPtr<IConfigurationComponent> made;
    // Both additions come after the iterators were taken, which is what puts the snapshot to the
    // test. CreateAttribute takes no value, so the new attribute reads as "l=" in a fresh walk.
    ASSERT_EQ(object->CreateChild(B("c"), &made), S_OK);
    ASSERT_EQ(object->CreateAttribute(B("l")), S_OK);
    EXPECT_EQ(objtest::Walk(children), (Strings{"a", "b"}));
    EXPECT_EQ(objtest::Walk(attributes), (Strings{"k=1"}));
    // Past the end reads fail until Reset goes back to the first element.
    EXPECT_EQ(children->Next(), E_FAIL);
    // The walk left the iterator past its last entry, so it has to be rewound before it can be
    // walked a second time.
    EXPECT_EQ(children->Reset(), S_OK);
    EXPECT_EQ(objtest::Walk(children), (Strings{"a", "b"}));
    EXPECT_EQ(objtest::Children(object, false), (Strings{"a", "b", "c"}));
    EXPECT_EQ(objtest::Attributes(object, false), (Strings{"k=1", "l="}));
}

// Three views of the same list have to agree: the count, the iterator and the lookup by position.
// Code that loops from 0 to the count relies on this, with supers included or ignored.
TEST_F(ConfigObjectsTest, CountsPositionsAndIteratorsAgreeWithAndWithoutSupers) {
    CConfigComponent* super = Make("s", 2);
    // ALPHA and B differ only in case from the component's own alpha and b. With supers included,
    // the own entries must hide them, giving four children and three attributes rather than five
    // and four.
    Make("s/ALPHA", 2);
    Make("s/gamma", 2);
    super->CreateAttribute("B", "from super", false, 2);
    super->CreateAttribute("c", "3", false, 2);
    CConfigComponent* component = Make("a");
    Make("a/Beta");
    Make("a/alpha");
    // The underscore shows which case the sorting uses. It comes after "Z" but before "a" in
    // character order, so "_u" is last when names are compared in upper case and would be first in
    // lower case.
    Make("a/_u");
    component->CreateAttribute("Zed", "26", false, 0);
    component->CreateAttribute("b", "2", false, 0);
    ASSERT_TRUE(component->SetSuper("/s", false, 0));
    CComPtr<IConfigurationComponent> object = Wrap(component);
    struct Case {
        bool ignoreSuper;
        Strings children; // by upper-cased name; an own child hides the super's of that name
        Strings attributes;
    } cases[] = {
        {true, {"alpha", "Beta", "_u"}, {"b=2", "Zed=26"}},
        {false, {"alpha", "Beta", "gamma", "_u"}, {"b=2", "c=3", "Zed=26"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignoreSuper);
        // VARIANT_TRUE is -1 and not 1, so the bool is translated explicitly instead of being
        // passed on as it is.
        const VARIANT_BOOL flag = c.ignoreSuper ? VARIANT_TRUE : VARIANT_FALSE;
        LONG count = -1;
        EXPECT_EQ(object->GetComponentCount(flag, &count), S_OK);
        EXPECT_EQ(count, static_cast<LONG>(c.children.size()));
        EXPECT_EQ(objtest::Children(object, c.ignoreSuper), c.children);
        EXPECT_EQ(object->GetAttributeCount(flag, &count), S_OK);
        EXPECT_EQ(count, static_cast<LONG>(c.attributes.size()));
        EXPECT_EQ(objtest::Attributes(object, c.ignoreSuper), c.attributes);
        // A position counts in the iterator's order.
        for (LONG i = 0; i < static_cast<LONG>(c.children.size()); ++i) {
            CComPtr<IConfigurationComponent> child;
            ASSERT_EQ(object->GetChildComponent(Position(i), flag, &child), S_OK) << i;
            EXPECT_EQ(NameOf(child), c.children[i]);
        }
        // Tests both edges of the valid range. With supers included there are four children, so 0
        // to 3 are valid and -1 and 4 must give E_VTL_NOTFOUND with the output left null.
        for (const LONG outside : {LONG{-1}, static_cast<LONG>(c.children.size())}) {
            CComPtr<IConfigurationComponent> child;
            EXPECT_EQ(object->GetChildComponent(Position(outside), flag, &child), E_VTL_NOTFOUND);
            EXPECT_EQ(child, nullptr);
        }
    }
}

// GetSuperIterator lists the whole chain upwards, nearest first, while GetSuper gives just the
// nearest one. GetSubIterator goes the other way and lists components that inherit directly or
// through others.
TEST_F(ConfigObjectsTest, SubAndSuperIteratorsFollowTheChainOfSupers) {
    // a -> b -> c and d -> b.
    for (const char* name : {"a", "b", "c", "d"})
        Make(name);
    ASSERT_TRUE(At("a")->SetSuper("/b", false, 0));
    ASSERT_TRUE(At("b")->SetSuper("/c", false, 0));
    ASSERT_TRUE(At("d")->SetSuper("/b", false, 0));
    // For c the direct sub is b, and the subs of b are a and d, so the walk gives b, a, d. For a
    // the chain upwards is b, then c.
    struct Case {
        const char* name;
        Strings supers;
        Strings subs; // the direct ones first, then theirs
    } cases[] = {
        {"a", {"b", "c"}, {}},
        {"b", {"c"}, {"a", "d"}},
        {"c", {}, {"b", "a", "d"}},
    };
    for (const Case& c : cases) {
        CComPtr<IConfigurationComponent> object = Wrap(At(c.name));
        CComPtr<IConfigurationComponentIterator> supers, subs;
        ASSERT_EQ(object->GetSuperIterator(&supers), S_OK);
        ASSERT_EQ(object->GetSubIterator(&subs), S_OK);
        EXPECT_EQ(objtest::Walk(supers), c.supers) << c.name;
        EXPECT_EQ(objtest::Walk(subs), c.subs) << c.name;
        CComPtr<IConfigurationComponent> super;
        // The front of the iterator's list and GetSuper must name the same component. Where the
        // list is empty, GetSuper reports E_VTL_NOTFOUND and not a success with a null pointer.
        EXPECT_EQ(object->GetSuper(&super), c.supers.empty() ? E_VTL_NOTFOUND : S_OK);
        if (super) {
            EXPECT_EQ(NameOf(super), c.supers.front());
        }
    }
}

// Each refused call must return its exact code and leave the whole tree as it was. The codes
// differ by method: a null output gives E_POINTER in most of them, but E_INVALIDARG in get_Name,
// get_Abstract, GetFullPathName and GetProfile.
TEST_F(ConfigObjectsTest, BadInputIsRefusedAndChangesNothing) {
    CConfigComponent* component = Make("a");
    component->CreateAttribute("x", "keep", false, 0);
    // With an ordinary attribute of this name present, setting "Super" must still be refused, and
    // must not overwrite this one through a lookup that ignores case.
    component->CreateAttribute("super", "ordinary", false, 0);
    // The child already has its parent as super. Giving the parent this child as super would
    // therefore close the loop a, b, a, which the cycle case expects to be refused.
    Make("a/b")->SetSuper("/a", false, 0);
    Make("sibling");
    CComPtr<IConfigurationComponent> a = Wrap(component);
    CComPtr<IConfigurationComponent> b = objtest::Child(a, "b");
    CComPtr<IConfigurationComponent> root = Wrap(&m_root);
    // A text of the complete tree taken before any call. Comparing it after each case also catches
    // a call that fails correctly but has already changed something.
    const std::string before = Tree(m_root, 0);
    // Lengths that must be refused: 81 characters for a name and 251 for a value. They are refused
    // as a whole and not cut to fit.
    const std::string name81(81, 'n');
    const std::string value251(251, 'v');
    // This character has no place in code page 1252. Writes with it fail with E_FAIL, while
    // reading an attribute by such a name simply finds nothing and gives E_VTL_NOTFOUND.
    const CComBSTR chinese(u"\u4E2D");

    // Shared by all the cases and never reset, so the checks after the loop prove that no refused
    // call has written a result into them.
    BSTR text = nullptr;
    IConfigurationComponent* component_out = nullptr;
    // A child can be asked for by position or by name. A floating point number, even one equal to
    // a valid position, and an empty variant are neither, so both give E_INVALIDARG.
    VARIANT real;
    real.vt = VT_R8;
    real.dblVal = 0;
    VARIANT empty;
    empty.vt = VT_EMPTY;
    // The calls are wrapped in functions so that they run one at a time inside the loop, with the
    // tree compared after each. Calling them while the table is built would show only the combined
    // effect. Names are matched without regard to case here too: "X" collides with x, and
    // "Sibling" with sibling.
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT want;
    } cases[] = {
        {"GetAttribute null out", [&] { return a->GetAttribute(B("x"), 0, nullptr); }, E_POINTER},
        {"GetChildComponent null out",
         [&] { return a->GetChildComponent(Position(0), 0, nullptr); }, E_POINTER},
        {"GetChildComponent double", [&] { return a->GetChildComponent(real, 0, &component_out); },
         E_INVALIDARG},
        {"GetChildComponent empty", [&] { return a->GetChildComponent(empty, 0, &component_out); },
         E_INVALIDARG},
        {"GetAttributeCount null out", [&] { return a->GetAttributeCount(0, nullptr); }, E_POINTER},
        {"GetComponentCount null out", [&] { return a->GetComponentCount(0, nullptr); }, E_POINTER},
        {"GetSuper null out", [&] { return a->GetSuper(nullptr); }, E_POINTER},
        {"GetAttributeIterator null out", [&] { return a->GetAttributeIterator(0, nullptr); },
         E_POINTER},
        {"GetComponentIterator null out", [&] { return a->GetComponentIterator(0, nullptr); },
         E_POINTER},
        {"GetSubIterator null out", [&] { return a->GetSubIterator(nullptr); }, E_POINTER},
        {"GetSuperIterator null out", [&] { return a->GetSuperIterator(nullptr); }, E_POINTER},
        {"CreateChild null out", [&] { return a->CreateChild(B("new"), nullptr); }, E_POINTER},
        {"get_Name null out", [&] { return a->get_Name(nullptr); }, E_INVALIDARG},
        {"get_Abstract null out", [&] { return a->get_Abstract(nullptr); }, E_INVALIDARG},
        {"GetFullPathName null out", [&] { return a->GetFullPathName(nullptr); }, E_INVALIDARG},
        {"GetProfile null out", [&] { return a->GetProfile(nullptr); }, E_INVALIDARG},
        {"SetAttribute empty name", [&] { return a->SetAttribute(B(""), B("v"), 0); }, E_FAIL},
        {"SetAttribute null name", [&] { return a->SetAttribute(nullptr, B("v"), 0); }, E_FAIL},
        {"SetAttribute long name", [&] { return a->SetAttribute(B(name81), B("v"), 0); }, E_FAIL},
        {"SetAttribute long value", [&] { return a->SetAttribute(B("x"), B(value251), 0); },
         E_FAIL},
        {"SetAttribute Super", [&] { return a->SetAttribute(B("Super"), B("/sibling"), 0); },
         E_FAIL},
        {"SetAttribute Abstract", [&] { return a->SetAttribute(B("Abstract"), B("TRUE"), 0); },
         E_FAIL},
        {"SetAttribute name not in 1252", [&] { return a->SetAttribute(chinese, B("v"), 0); },
         E_FAIL},
        {"SetAttribute value not in 1252", [&] { return a->SetAttribute(B("x"), chinese, 0); },
         E_FAIL},
        {"GetAttribute name not in 1252", [&] { return a->GetAttribute(chinese, 0, &text); },
         E_VTL_NOTFOUND},
        {"GetAttribute null name", [&] { return a->GetAttribute(nullptr, 0, &text); },
         E_VTL_NOTFOUND},
        {"CreateAttribute empty", [&] { return a->CreateAttribute(B("")); }, E_FAIL},
        {"CreateAttribute long", [&] { return a->CreateAttribute(B(name81)); }, E_FAIL},
        {"CreateAttribute Abstract", [&] { return a->CreateAttribute(B("Abstract")); }, E_FAIL},
        {"CreateAttribute existing", [&] { return a->CreateAttribute(B("X")); }, E_FAIL},
        {"CreateChild empty", [&] { return a->CreateChild(B(""), &component_out); }, E_FAIL},
        {"CreateChild null", [&] { return a->CreateChild(nullptr, &component_out); }, E_FAIL},
        {"CreateChild long", [&] { return a->CreateChild(B(name81), &component_out); }, E_FAIL},
        {"CreateChild not in 1252", [&] { return a->CreateChild(chinese, &component_out); },
         E_FAIL},
        {"RemoveChild missing", [&] { return a->RemoveChild(B("missing")); }, E_FAIL},
        {"RemoveAttribute missing", [&] { return a->RemoveAttribute(B("missing")); }, E_FAIL},
        {"SetSuper itself", [&] { return a->SetSuper(a); }, E_FAIL},
        {"SetSuper closing a cycle", [&] { return a->SetSuper(b); }, E_FAIL},
        {"put_Name to a sibling's name", [&] { return a->put_Name(B("Sibling")); }, E_FAIL},
        {"put_Name empty", [&] { return a->put_Name(B("")); }, E_FAIL},
        {"put_Name root", [&] { return root->put_Name(B("other")); }, E_FAIL},
        {"RestoreDefaults root", [&] { return root->RestoreDefaults(); }, E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.want) << c.what;
        // The comparison is always with the state before the first case, so one call that changes
        // the tree makes the later rows fail as well. The first failing row is the one to look at.
        EXPECT_EQ(Tree(m_root, 0), before) << c.what;
    }
    EXPECT_EQ(component_out, nullptr);
    EXPECT_EQ(text, nullptr);
}

TEST_F(ConfigObjectsTest, TextsCrossAsCodePage1252AndANullTextIsEmpty) {
    CComPtr<IConfigurationComponent> object = Wrap(Make("a"));
    struct Case {
        std::u16string name;
        BSTR value; // null: a null BSTR
        std::u16string want;
    };
    // These characters all exist in code page 1252, but the euro sign and the capital Y with
    // diaeresis lie in the range where it differs from Latin-1. A conversion by Latin-1 would lose
    // them. The string needs its own variable because the table holds just the raw BSTR.
    CComBSTR accented(u"\u00E9t\u00E9 \u20AC \u0178");
    const Case cases[] = {
        {u"\u00DCnit\u00E9", accented, u"\u00E9t\u00E9 \u20AC \u0178"},
        {u"note", nullptr, u""},
    };
    for (const Case& c : cases) {
        CComBSTR name(c.name.c_str());
        EXPECT_EQ(object->SetAttribute(name, c.value, VARIANT_FALSE), S_OK);
        CComBSTR read;
        ASSERT_EQ(object->GetAttribute(name, VARIANT_FALSE, &read), S_OK);
        // The length is passed explicitly so that the complete BSTR is compared. For "note" the
        // value was set from a null BSTR, and the read has to succeed with no characters rather
        // than report the attribute as missing.
        EXPECT_EQ(std::u16string(read.m_str, read.Length()), c.want);
    }
}

TEST_F(ConfigObjectsTest, NamesFlagsPathsAndProfilesOfAComponent) {
    // The child has data in layers 0 and 2, and "g" only in layer 2. GetProfile reports the most
    // specific layer with data, so the expected answers are 0 and 2.
    Make("p/a");
    Make("p/a", 2);
    Make("g", 2);
    CComPtr<IConfigurationComponent> parent = Wrap(At("p"));
    CComPtr<IConfigurationComponent> a = objtest::Child(parent, "a");
    CComPtr<IConfigurationComponent> global = Wrap(At("g"));

    // Starts at a number that is no layer, so a call that returned S_OK without writing the output
    // would be noticed.
    LONG profile = 9;
    EXPECT_EQ(global->GetProfile(&profile), S_OK);
    EXPECT_EQ(profile, 2);
    EXPECT_EQ(a->GetProfile(&profile), S_OK);
    EXPECT_EQ(profile, 0);

    VARIANT_BOOL abstract = VARIANT_TRUE;
    EXPECT_EQ(a->get_Abstract(&abstract), S_OK);
    EXPECT_EQ(abstract, VARIANT_FALSE);
    EXPECT_EQ(a->put_Abstract(VARIANT_TRUE), S_OK);
    EXPECT_EQ(a->get_Abstract(&abstract), S_OK);
    EXPECT_EQ(abstract, VARIANT_TRUE);

    // A rename moves the object along to the renamed component.
    EXPECT_EQ(a->put_Name(B("Renamed")), S_OK);
    EXPECT_EQ(NameOf(a), "Renamed");
    CComBSTR path;
    EXPECT_EQ(a->GetFullPathName(&path), S_OK);
    EXPECT_EQ(Text(path), "/p/Renamed");
    // The abstract flag was set before the rename, so reading TRUE here shows that a rename
    // carries the component's state to the new name.
    EXPECT_EQ(a->get_Abstract(&abstract), S_OK);
    EXPECT_EQ(abstract, VARIANT_TRUE);

    EXPECT_EQ(a->SetSuper(global), S_OK);
    CComPtr<IConfigurationComponent> super;
    ASSERT_EQ(a->GetSuper(&super), S_OK);
    EXPECT_EQ(NameOf(super), "g");
    // A null super is a valid argument that removes the link. It is not treated as a bad pointer,
    // and afterwards GetSuper reports that there is none.
    EXPECT_EQ(a->SetSuper(nullptr), S_OK);
    EXPECT_EQ(a->GetSuper(&super), E_VTL_NOTFOUND);
}

// Fails the element changes of one code, as a failing part of the tree would.
class ThrowingListener : public CConfigChangeListener {
public:
    explicit ThrowingListener(int code) : m_code(code) {}
    void ComponentChanged(int, int, CConfigComponent*) override {}
    // Throws only for the chosen code, so a test decides at which notification of an attribute
    // change the running call breaks off. The other notifications do nothing and let the change go
    // on.
    void AttributeChanged(int code, int, CConfigAttribute*) override {
        if (code == m_code)
            throw std::runtime_error("listener failed");
    }
    void SuperAttributeChanged(int, int, CSuperAttribute*) override {}
    void AbstractAttributeChanged(int, int, CAbstractAttribute*) override {}

private:
    int m_code;
};

// An exception raised deep inside the call must not cross the COM boundary. The caller sees
// E_FAIL, and the log line carries the arguments and the step reached, which depends on where the
// listener threw.
TEST_F(ConfigObjectsTest, AnExceptionInSetAttributeIsLoggedWithTheStepReached) {
    CConfigComponent* component = Make("a");
    component->CreateAttribute("old", "1", false, 0);
    Track();
    CComPtr<IConfigurationComponent> object = Wrap(component);
    // Changing the existing "old" breaks off at the removal notice, at step 2; creating "new" gets
    // as far as the added notice, at step 5. Renumbering the steps in SetAttribute means changing
    // these numbers too.
    struct Case {
        int failingCode;
        const char* name;
        int wantStep;
    } cases[] = {
        {CConfigChangeSet::kAboutToRemove, "old", 2},
        {CConfigChangeSet::kAdded, "new", 5},
    };
    for (const Case& c : cases) {
        ThrowingListener listener(c.failingCode);
        // The listener lives on the stack of this round, so it has to be taken out again before
        // the round ends. Otherwise the change set would keep a pointer to a destroyed object.
        const std::size_t slot = m_config.GetChangeSet().AddListener(&listener);
        EXPECT_EQ(object->SetAttribute(B(c.name), B("2"), VARIANT_FALSE), E_FAIL);
        m_config.GetChangeSet().RemoveListener(slot);
        const Strings lines = cfgtest::LogLinesWithCode(11050);
        // Must stop the test when nothing was logged, because back() on an empty vector is
        // undefined. The last line is used since earlier rounds may have logged under the same
        // code.
        ASSERT_FALSE(lines.empty());
        const std::string want =
            std::string("CConfigurationComponent::SetAttribute(\"") + c.name +
            "\",\"2\") : unhandled exception (Pos=" + std::to_string(c.wantStep) + ")";
        EXPECT_NE(lines.back().find(want), std::string::npos) << lines.back();
    }
}

} // namespace
