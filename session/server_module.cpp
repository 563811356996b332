// The server module: its application object CVantrelServerApp, whose InitInstance runs when the
// library is loaded and ExitInstance when it is unloaded, the object map with the class
// factories of VantrelApplication and VantrelHelper, and the exports.
#include "session/server_module.h"

#include "base/error_log.h"
#include "platform/com/class_factory.h"
#include "platform/com/code_page.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/module_lock.h"
#include "platform/com/unknown_handles.h"
#include "platform/os/own_module.h"
#include "platform/os/registry.h"
#include "session/server_registration.h"
#include "session/vantrel_application.h"
#include "session/vantrel_helper.h"

#include <cstdio>
#include <string>

namespace {

using platform::com::CClassFactory;

// A creatable class: its id and the maker of its objects.
struct ObjectMapEntry {
    const CLSID& clsid;
    CClassFactory::Creator create;
};

const ObjectMapEntry kObjectMap[] = {
    {CLSID_VantrelApplication, &platform::com::CreateComInstance<CVantrelApplication>},
    {CLSID_VantrelHelper, &platform::com::CreateComInstance<CVantrelHelper>},
};
constexpr std::size_t kClassCount = sizeof kObjectMap / sizeof kObjectMap[0];

class CVantrelServerApp {
public:
    CVantrelServerApp() { InitInstance(); }
    ~CVantrelServerApp() { ExitInstance(); }
    CVantrelServerApp(const CVantrelServerApp&) = delete;
    CVantrelServerApp& operator=(const CVantrelServerApp&) = delete;

    // Makes the class factories of the object map and the resident application object, which
    // the module keeps for itself and never hands to a client.
    bool InitInstance() {
        for (std::size_t i = 0; i < kClassCount; ++i)
            m_classObjects[i] = new CClassFactory(kObjectMap[i].create);
        m_application = new CVantrelApplication(platform::com::ModuleResident{});
        return true;
    }
    // Releases the class factories and the resident application object.
    int ExitInstance() {
        for (CComPtr<CClassFactory>& factory : m_classObjects)
            factory.Release();
        m_application.Release();
        return 0;
    }

    CClassFactory* FindClassObject(REFCLSID clsid) const {
        for (std::size_t i = 0; i < kClassCount; ++i)
            if (IsEqualGUID(clsid, kObjectMap[i].clsid))
                return m_classObjects[i];
        return nullptr;
    }

private:
    CComPtr<CClassFactory> m_classObjects[kClassCount];
    CComPtr<CVantrelApplication> m_application;
};

// Made when the library is loaded, ended when it is unloaded.
CVantrelServerApp theApp;

constexpr int kRegistrationLogCode = 2132;

// Tells a failed registration or removal (what: "registered" or "unregistered") in the error log
// and as the thread's current error, with the registry file and the system's reason where the
// file was the cause: the answer.
HRESULT Told(HRESULT answer, const char* what, const std::string& reason) {
    if (SUCCEEDED(answer))
        return answer;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(answer));
    const std::string text = "the module cannot be " + std::string(what) + ": " +
                             (reason.empty() ? std::string("the registry answered ") + code
                                             : platform::com::Utf8ToAnsi(reason));
    errplog(kRegistrationLogCode, "%s", text.c_str());
    SetErrorInfo(0, platform::com::ErrorInfoOf(platform::com::AnsiToWide(text)));
    return answer;
}

} // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    CClassFactory* const factory = theApp.FindClassObject(clsid);
    if (factory == nullptr)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(iid, object);
}

HRESULT DllCanUnloadNow() {
    return platform::com::ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    const std::string module = platform::os::OwnModuleFile();
    if (module.empty())
        return Told(E_FAIL, "registered", "the module's own file cannot be found");
    try {
        const HRESULT answer = session::RegisterServer(module);
        return Told(answer, "registered", platform::os::RegistryFailureReason());
    } catch (...) {
        return Told(E_FAIL, "registered", "");
    }
}

HRESULT DllUnregisterServer() {
    try {
        const HRESULT answer = session::UnregisterServer();
        return Told(answer, "unregistered", platform::os::RegistryFailureReason());
    } catch (...) {
        return Told(E_FAIL, "unregistered", "");
    }
}

LONG VantrelRegisterHandle(IUnknown* object) {
    return platform::com::RegisterUnknownHandle(object);
}

HRESULT VantrelRevokeHandle(LONG handle) {
    return platform::com::RevokeUnknownHandle(handle) ? S_OK : E_INVALIDARG;
}
}
