#include "platform/com/class_factory.h"

#include "platform/com/com_ptr.h"
#include "platform/com/module_lock.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using platform::com::CClassFactory;
using platform::com::ModuleLockCount;

// {7C2D9A61-4E2F-4D8B-8F66-1B5A3C8DAE21}
constexpr IID IID_IMadeThing = {
    0x7C2D9A61, 0x4E2F, 0x4D8B, {0x8F, 0x66, 0x1B, 0x5A, 0x3C, 0x8D, 0xAE, 0x21}};
constexpr IID IID_IUnrelated = {0x00000001, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};

struct IMadeThing : IUnknown {
    static constexpr const IID& kIid = IID_IMadeThing;
    virtual int Value() = 0;
};

int g_destroyed = 0;

class MadeThing : public platform::com::ComObject<MadeThing, IMadeThing> {
public:
    MadeThing() = default;
    explicit MadeThing(platform::com::ModuleResident resident) : ComObject(resident) {}
    int Value() override { return 42; }

protected:
    ~MadeThing() override { ++g_destroyed; }
};

// An outer object that aggregates the factory's object and hands out its interface.
class Outer : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (IsEqualGUID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    IUnknown* inner = nullptr;
    ULONG refs = 1;
};

CComPtr<CClassFactory> Factory(CClassFactory::Creator create) {
    return CComPtr<CClassFactory>(new CClassFactory(create));
}

TEST(ModuleLockTest, EveryObjectHoldsTheModuleLockWhileItLivesButAResidentOne) {
    const LONG before = ModuleLockCount();
    {
        CComPtr<MadeThing> counted(new MadeThing());
        EXPECT_EQ(ModuleLockCount(), before + 1);
        CComPtr<MadeThing> resident(new MadeThing(platform::com::ModuleResident{}));
        EXPECT_EQ(ModuleLockCount(), before + 1);
    }
    EXPECT_EQ(ModuleLockCount(), before);
}

TEST(ClassFactoryTest, MakesPlainInstancesAndRefusesBadArguments) {
    CComPtr<CClassFactory> factory = Factory(&platform::com::CreateComInstance<MadeThing>);
    const LONG before = ModuleLockCount();
    g_destroyed = 0;

    IMadeThing* thing = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMadeThing, reinterpret_cast<void**>(&thing)),
              S_OK);
    EXPECT_EQ(thing->Value(), 42);
    EXPECT_EQ(ModuleLockCount(), before + 1);
    EXPECT_EQ(thing->Release(), 0u) << "the caller holds the only reference";
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(ModuleLockCount(), before);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnrelated, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(g_destroyed, 2) << "the object nobody could take is gone";
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IMadeThing, nullptr), E_POINTER);
    Outer outer;
    none = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IMadeThing, &none), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(ModuleLockCount(), before);
}

TEST(ClassFactoryTest, AnAggregatedInstanceDelegatesToItsOuterObject) {
    CComPtr<CClassFactory> factory = Factory(&platform::com::CreateComInstance<MadeThing>);
    const LONG before = ModuleLockCount();
    g_destroyed = 0;
    Outer outer;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    EXPECT_EQ(outer.refs, 1u) << "making the inner object takes no reference on the outer one";
    EXPECT_EQ(ModuleLockCount(), before + 1);

    IMadeThing* thing = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IMadeThing, reinterpret_cast<void**>(&thing)), S_OK);
    EXPECT_EQ(thing->Value(), 42);
    EXPECT_EQ(outer.refs, 2u);
    thing->AddRef();
    EXPECT_EQ(outer.refs, 3u);
    IUnknown* identity = nullptr;
    ASSERT_EQ(thing->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer)) << "the identity is the outer object's";
    identity->Release();
    thing->Release();
    thing->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(g_destroyed, 0);

    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(ModuleLockCount(), before);
}

TEST(ClassFactoryTest, LockServerAndAClientsReferencesLockTheModule) {
    CComPtr<CClassFactory> factory = Factory(&platform::com::CreateComInstance<MadeThing>);
    const LONG before = ModuleLockCount();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(ModuleLockCount(), before + 1);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(ModuleLockCount(), before);

    IClassFactory* held = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&held)), S_OK);
    EXPECT_EQ(ModuleLockCount(), before + 1);
    held->AddRef();
    EXPECT_EQ(ModuleLockCount(), before + 1) << "one lock, however many references";
    held->Release();
    held->Release();
    EXPECT_EQ(ModuleLockCount(), before);
}

TEST(ClassFactoryTest, AFailingCreatorGivesAnHResult) {
    struct Case {
        const char* name;
        CClassFactory::Creator create;
        HRESULT want;
    };
    const Case kCases[] = {
        {"out of memory", [](IUnknown*, REFIID, void**) -> HRESULT { throw std::bad_alloc(); },
         E_OUTOFMEMORY},
        {"other exception",
         [](IUnknown*, REFIID, void**) -> HRESULT { throw std::runtime_error("x"); }, E_FAIL},
    };
    for (const Case& c : kCases) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(Factory(c.create)->CreateInstance(nullptr, IID_IMadeThing, &object), c.want)
            << c.name;
        EXPECT_EQ(object, nullptr) << c.name;
    }
}

} // namespace
