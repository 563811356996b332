#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// {6B1C8F52-3D1E-4C7A-9E55-0A4F2B7C9D10}
constexpr IID IID_ITestThing = {
    0x6B1C8F52, 0x3D1E, 0x4C7A, {0x9E, 0x55, 0x0A, 0x4F, 0x2B, 0x7C, 0x9D, 0x10}};
// {6B1C8F53-3D1E-4C7A-9E55-0A4F2B7C9D10}
constexpr IID IID_ITestOther = {
    0x6B1C8F53, 0x3D1E, 0x4C7A, {0x9E, 0x55, 0x0A, 0x4F, 0x2B, 0x7C, 0x9D, 0x10}};

constexpr IID IID_IUnrelated = {0x00000001, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};

struct ITestThing : IDispatch {
    static constexpr const IID& kIid = IID_ITestThing;
    virtual int Value() = 0;
};

struct ITestOther : IUnknown {
    static constexpr const IID& kIid = IID_ITestOther;
    virtual int Other() = 0;
};

class Thing final : public platform::com::ComObject<Thing, ITestThing, ITestOther> {
public:
    explicit Thing(int* destroyed) : m_destroyed(destroyed) {}
    ~Thing() override { ++*m_destroyed; }
    int Value() override { return 7; }
    int Other() override { return 8; }

private:
    int* m_destroyed;
};

TEST(ComObject, ReleaseOfTheLastReferenceDeletesTheObject) {
    int destroyed = 0;
    Thing* thing = new Thing(&destroyed);
    EXPECT_EQ(thing->AddRef(), 1u);
    EXPECT_EQ(thing->AddRef(), 2u);
    EXPECT_EQ(thing->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, NullInterfaceIdGivesTheObjectItselfWithoutAReference) {
    int destroyed = 0;
    CComPtr<ITestOther> other(new Thing(&destroyed));
    void* self = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_NULL, &self), S_OK);
    Thing* thing = static_cast<Thing*>(self);
    EXPECT_EQ(thing->Value(), 7);
    EXPECT_EQ(thing->AddRef(), 2u); // only the smart pointer's reference was there
    thing->Release();
    other.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, QueryInterfaceAnswersItsInterfacesWithAReference) {
    int destroyed = 0;
    CComPtr<ITestThing> thing(new Thing(&destroyed));
    struct Case {
        const char* name;
        const IID& iid;
        HRESULT want;
    };
    const Case kCases[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IDispatch", IID_IDispatch, S_OK},
        {"ITestThing", IID_ITestThing, S_OK},
        {"ITestOther", IID_ITestOther, S_OK},
        {"unrelated", IID_IUnrelated, E_NOINTERFACE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(thing->QueryInterface(c.iid, &out), c.want);
        if (c.want == S_OK) {
            EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    // Every way to IUnknown gives the same pointer: the object's identity.
    CComPtr<ITestOther> other;
    ASSERT_EQ(thing.QueryInterface(&other), S_OK);
    EXPECT_EQ(other->Other(), 8);
    CComPtr<IUnknown> a, b;
    ASSERT_EQ(thing.QueryInterface(&a), S_OK);
    ASSERT_EQ(other.QueryInterface(&b), S_OK);
    EXPECT_EQ(a.p, b.p);
    EXPECT_EQ(thing->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComObject, DispatchMethodsAreNotImplementedByDefault) {
    int destroyed = 0;
    CComPtr<ITestThing> thing(new Thing(&destroyed));
    UINT count = 0;
    EXPECT_EQ(thing->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(thing->Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
}

// Records the reference count its last release shows in FinalRelease and in the destructor, and
// takes and gives back a reference in both, as a member's teardown may.
class Ending final : public platform::com::ComObject<Ending, ITestOther> {
public:
    explicit Ending(std::vector<std::pair<std::string, LONG>>* seen) : m_seen(seen) {}
    ~Ending() override { Note("destructor"); }
    void FinalRelease() { Note("final release"); }
    int Other() override { return 0; }

private:
    void Note(const char* step) {
        m_seen->emplace_back(step, GetRefCount());
        AddRef();
        Release();
    }
    std::vector<std::pair<std::string, LONG>>* m_seen;
};

TEST(ComObject, TheLastReleaseRunsFinalReleaseThenTheDestructorOnce) {
    std::vector<std::pair<std::string, LONG>> seen;
    Ending* ending = new Ending(&seen);
    ending->AddRef();
    ending->AddRef();
    EXPECT_EQ(ending->Release(), 1u);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ending->Release(), 0u);
    const std::vector<std::pair<std::string, LONG>> want = {{"final release", -1073741823},
                                                            {"destructor", -1073741823}};
    EXPECT_EQ(seen, want);
}

TEST(ComPtr, HoldsOneReferenceThroughCopiesMovesAndAssignment) {
    int destroyed = 0;
    {
        CComPtr<ITestThing> first(new Thing(&destroyed));
        CComPtr<ITestThing> second = first;
        CComPtr<ITestThing> third = std::move(second);
        EXPECT_EQ(second.p, nullptr);
        CComPtr<ITestThing>& same = third;
        third = same; // self-assignment keeps the reference
        first = nullptr;
        EXPECT_EQ(destroyed, 0);
        ITestThing* raw = third.Detach();
        EXPECT_EQ(destroyed, 0);
        CComPtr<ITestThing> fourth;
        fourth.Attach(raw);
        ITestThing** slot = &fourth; // releases what it held
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(*slot, nullptr);
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
