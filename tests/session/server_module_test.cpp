/*
 * Checks the module's COM entry points: handing out class factories, telling whether the module
 * may be unloaded, writing and removing its registry entries, and passing objects under numeric
 * handles. The unload answer depends on the objects that clients still hold, so a reference left
 * over in a test would change later answers. The registration tests work on a store chosen by an
 * environment variable, which the fixture sets before and clears after each test. Registering and
 * unregistering must each take effect as a whole or not at all.
 */
#include "session/server_module.h"

#include "application_on_database.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_helper_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/data_transfer_object.h"
#include "platform/com/unknown_handles.h"
#include "platform/os/own_module.h"
#include "platform/os/registry.h"
#include "support/fault_rename.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using logintest::B;

// An interface that the class factory does not support, for the E_NOINTERFACE case.
constexpr IID IID_IUnrelated = {0x00000001, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};

TEST(ServerModuleTest, HandsOutTheFactoriesOfItsCreatableClassesOnly) {
    struct Case {
        const char* name;
        const CLSID& clsid;
        const IID& iid;
        HRESULT want;
    };
    // VantrelUser is a known class but has no factory: a client gets a session from the
    // application object. An unknown class gives the same code.
    const Case kCases[] = {
        {"VantrelApplication", CLSID_VantrelApplication, IID_IClassFactory, S_OK},
        {"VantrelApplication as IUnknown", CLSID_VantrelApplication, IID_IUnknown, S_OK},
        {"VantrelApplication, other interface", CLSID_VantrelApplication, IID_IUnrelated,
         E_NOINTERFACE},
        {"VantrelUser", CLSID_VantrelUser, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"VantrelHelper", CLSID_VantrelHelper, IID_IClassFactory, S_OK},
        {"no class", CLSID_NULL, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Case& c : kCases) {
        // Starts as a non-null dummy, so that a null after a failed call shows that the function
        // cleared the pointer itself.
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(DllGetClassObject(c.clsid, c.iid, reinterpret_cast<void**>(&object)), c.want)
            << c.name;
        EXPECT_EQ(object != nullptr, c.want == S_OK) << c.name;
        // A successful call hands over a reference. Without this release the unload check below
        // would answer S_FALSE.
        if (c.want == S_OK)
            object->Release();
    }
    EXPECT_EQ(DllGetClassObject(CLSID_VantrelApplication, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "with only the module's own objects";

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_VantrelApplication, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "while a client holds the factory";
    factory.Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// The bool parameter comes from the instantiation below, so the test runs once with false and once
// with true.
class ServerModuleOnDatabase : public logintest::ApplicationOnDatabase {};

TEST_P(ServerModuleOnDatabase, TheModuleStaysWhileAnyObjectItHandedOutLives) {
    m_client.Release(); // the test's own client object counts as well
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    CComPtr<IVantrelApplication> application = NewApplication();
    ASSERT_TRUE(application);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "application object";
    CComPtr<IVantrelUser> user = DemoSession(*application);
    ASSERT_TRUE(user);
    // Each object is released once the next one has been obtained from it. The S_FALSE that
    // follows therefore rests on the newer object, which must keep the module loaded without help
    // from its maker.
    application.Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "session";

    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(user->GetFolder(B("DEMO_DOCUMENT"), &folder), S_OK);
    user.Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "folder";

    CComPtr<IVantrelSelection> selection;
    ASSERT_EQ(folder->CreateSelection(&selection), S_OK);
    folder.Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "selection";
    selection.Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "everything released";
}

INSTANTIATE_TEST_SUITE_P(Personalities, ServerModuleOnDatabase, testing::Bool(),
                         logintest::PersonalityName);

// The registry store in the test's working directory.
class ServerRegistrationTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the first registry call of the test. The final 1 replaces a value
        // inherited from outside.
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
    }
    void TearDown() override { unsetenv("VANTREL_REGISTRY"); }

    // The text of the value (null: the default value) of the key below HKEY_CLASSES_ROOT;
    // nullopt when the key or the value is missing.
    static std::optional<std::string> Value(const std::string& path, const char* name = nullptr) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        char data[1024] = {};
        // One byte less than the buffer, which is zeroed: the text is terminated even if the
        // stored value has no final zero. A longer value makes the query fail and counts as
        // missing.
        DWORD size = sizeof data - 1;
        DWORD type = 0;
        const LSTATUS status =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        // Closed before the status is looked at, so both ways out release the key.
        RegCloseKey(key);
        // A value of another type than REG_SZ is reported as missing too.
        if (status != ERROR_SUCCESS || type != REG_SZ)
            return std::nullopt;
        return std::string(data);
    }
    static bool KeyExists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    static void MakeKey(const std::string& path) {
        HKEY key = nullptr;
        // A failed assertion here leaves only MakeKey. The test goes on, with the failure
        // recorded.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(ServerRegistrationTest, RegistersTheClassesAndTypeLibraryAndRemovesThem) {
    const std::string clsid = "{279CE5E6-CAF0-4A70-829F-BBC8AA108A1D}";
    const std::string helper = "{E97E496A-2FA0-48A0-8811-44B5C10741C5}";
    const std::string libid = "{B5A115FD-28AD-4F2F-B915-2E093DDFCF88}";
    const std::string classKey = "CLSID\\" + clsid;
    const std::string helperKey = "CLSID\\" + helper;
    const std::string module = platform::os::OwnModuleFile();
    ASSERT_FALSE(module.empty());
    // Another class's key, and what an older registration left below the class key.
    MakeKey("CLSID\\{00000000-1111-2222-3333-444444444444}");
    MakeKey(classKey + "\\Stale");

    ASSERT_EQ(DllRegisterServer(), S_OK);
    struct Row {
        std::string key;
        const char* value;
        std::string want;
    };
    // The rows follow the way a client is led to the module: the name without a version points
    // through CurVer to the one with a version, that one's CLSID key gives the class identifier,
    // and InprocServer32 below the class key gives the module file. Both classes share one type
    // library but differ in their threading model, Both against Apartment.
    const Row kRows[] = {
        {"VantrelSys.VantrelApplication.5", nullptr, "VantrelApplication Class"},
        {"VantrelSys.VantrelApplication.5\\CLSID", nullptr, clsid},
        {"VantrelSys.VantrelApplication", nullptr, "VantrelApplication Class"},
        {"VantrelSys.VantrelApplication\\CLSID", nullptr, clsid},
        {"VantrelSys.VantrelApplication\\CurVer", nullptr, "VantrelSys.VantrelApplication.5"},
        {classKey, nullptr, "VantrelApplication Class"},
        {classKey + "\\ProgID", nullptr, "VantrelSys.VantrelApplication.5"},
        {classKey + "\\VersionIndependentProgID", nullptr, "VantrelSys.VantrelApplication"},
        {classKey + "\\InprocServer32", nullptr, module},
        {classKey + "\\InprocServer32", "ThreadingModel", "Both"},
        {classKey + "\\TypeLib", nullptr, libid},
        {"VantrelServer.VantrelHelper.1", nullptr, "VantrelHelper Class"},
        {"VantrelServer.VantrelHelper.1\\CLSID", nullptr, helper},
        {"VantrelServer.VantrelHelper", nullptr, "VantrelHelper Class"},
        {"VantrelServer.VantrelHelper\\CLSID", nullptr, helper},
        {"VantrelServer.VantrelHelper\\CurVer", nullptr, "VantrelServer.VantrelHelper.1"},
        {helperKey, nullptr, "VantrelHelper Class"},
        {helperKey + "\\ProgID", nullptr, "VantrelServer.VantrelHelper.1"},
        {helperKey + "\\VersionIndependentProgID", nullptr, "VantrelServer.VantrelHelper"},
        {helperKey + "\\InprocServer32", nullptr, module},
        {helperKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {helperKey + "\\TypeLib", nullptr, libid},
        {"TypeLib\\" + libid + "\\5.5", nullptr, "VantrelServer Type Library"},
        {"TypeLib\\" + libid + "\\5.5\\409\\win32", nullptr, module},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(Value(row.key, row.value).value_or("(missing)"), row.want)
            << row.key << " " << (row.value ? row.value : "(default)");
    // Only the presence of these keys is checked, not a value.
    EXPECT_TRUE(KeyExists(classKey + "\\Programmable"));
    EXPECT_TRUE(KeyExists(helperKey + "\\Programmable"));
    EXPECT_FALSE(KeyExists(classKey + "\\Stale")) << "the class key is replaced whole";
    // Registering over an existing registration must succeed as well.
    EXPECT_EQ(DllRegisterServer(), S_OK) << "again";

    ASSERT_EQ(DllUnregisterServer(), S_OK);
    // Asks for the keys, not the values, so an emptied key left behind would fail here.
    for (const Row& row : kRows)
        EXPECT_FALSE(KeyExists(row.key)) << row.key;
    // The rows cover only the version below the library's key; the library's own key must go too.
    EXPECT_FALSE(KeyExists("TypeLib\\" + libid));
    // The removal must not reach the neighbouring class, whose key lies under the same CLSID
    // parent.
    EXPECT_TRUE(KeyExists("CLSID\\{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(DllUnregisterServer(), S_OK) << "nothing left to remove";
}

// A registration or its removal whose save fails leaves the registry exactly as it was, never
// half done; done again it is done whole.
TEST_F(ServerRegistrationTest, AFailedSaveLeavesTheRegistryAsItWas) {
    const std::string registry = (std::filesystem::current_path() / "registry").string();
    // Gives the registry a foreign key, so the comparison in the first step also shows that other
    // entries survive.
    MakeKey("CLSID\\{00000000-1111-2222-3333-444444444444}");
    struct Step {
        const char* what;
        HRESULT (*call)();
        bool registered; // after it is done
    };
    // The order matters: the second step removes what the first one registered.
    const Step kSteps[] = {{"register", DllRegisterServer, true},
                           {"unregister", DllUnregisterServer, false}};
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        const std::string before = testsupport::ReadFile(registry);
        {
            // Lives only in this block, so the repeated call below runs without the fault.
            testsupport::FaultRename fault;
            fault.FailInto(registry, 1);
            EXPECT_NE(step.call(), S_OK);
            // Shows that the call really got as far as saving; an earlier failure would pass the
            // check above as well.
            EXPECT_EQ(fault.Failed(), 1);
        }
        EXPECT_EQ(testsupport::ReadFile(registry), before);
        // After the failure the state is the one before the step: not registered in the first
        // step, still registered in the second.
        EXPECT_EQ(KeyExists("VantrelSys.VantrelApplication"), !step.registered);
        ASSERT_EQ(step.call(), S_OK);
        EXPECT_EQ(KeyExists("VantrelServer.VantrelHelper.1\\CLSID"), step.registered);
    }
}

TEST(ServerModuleTest, AClientsObjectIsPassedUnderAHandleThatHoldsItUntilRevoked) {
    CComPtr<IDataSource> source;
    ASSERT_EQ(
        platform::com::CreateDataTransferObject(IID_IDataSource, reinterpret_cast<void**>(&source)),
        S_OK);
    const LONG handle = VantrelRegisterHandle(source);
    ASSERT_NE(handle, 0);
    // Release returns the remaining count, so the pair reads it without changing it. The 2 is made
    // up of source and the handle.
    source->AddRef();
    EXPECT_EQ(source->Release(), 2u) << "the handle holds one reference";
    CComPtr<IDataObject> data;
    // The handle can be resolved to another interface than the one it was registered with.
    EXPECT_EQ(platform::com::ResolveUnknownHandle(handle, IID_IDataObject,
                                                  reinterpret_cast<void**>(&data)),
              S_OK);
    // Resolving gave a reference of its own. It has to go before the count of 1 is expected below.
    data.Release();
    EXPECT_EQ(VantrelRevokeHandle(handle), S_OK);
    source->AddRef();
    EXPECT_EQ(source->Release(), 1u);
    // A handle is good for one revocation; the second is refused.
    EXPECT_EQ(VantrelRevokeHandle(handle), E_INVALIDARG);
    // 0 stands for no handle, which is why a real one must differ from it.
    EXPECT_EQ(VantrelRegisterHandle(nullptr), 0);
}

} // namespace
