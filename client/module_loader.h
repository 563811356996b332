#pragma once
// The server module as the console client reaches it, as a desktop client does: its file found,
// loaded with dlopen and its exports looked up. The library is closed when the object goes,
// and then only when DllCanUnloadNow allows it, so whatever the client still holds stays valid.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <memory>
#include <optional>
#include <string>

class ServerModule {
public:
    // The module's file: the given one (--module), else VANTREL_MODULE, else the InprocServer32
    // path registered for VantrelApplication, else libvantrel.so beside the program or in its
    // parent folder (the one beside it when neither exists). A relative path is made absolute
    // against the current directory.
    static std::string Find(const std::optional<std::string>& given);
    // The loaded module; null, with dlerror's text or the missing export in error, when the file
    // cannot be loaded or lacks an export.
    static std::unique_ptr<ServerModule> Load(const std::string& file, std::string& error);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
        return m_getClassObject(clsid, iid, object);
    }
    HRESULT RegisterServer() const { return m_registerServer(); }
    HRESULT UnregisterServer() const { return m_unregisterServer(); }
    // The handle under which the client's object (a drag's data object or data source) is
    // passed to the module, and its release.
    LONG RegisterHandle(IUnknown* object) const { return m_registerHandle(object); }
    HRESULT RevokeHandle(LONG handle) const { return m_revokeHandle(handle); }

private:
    using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
    using PlainFunction = HRESULT (*)();

    explicit ServerModule(void* handle) : m_handle(handle) {}

    void* m_handle;
    GetClassObjectFunction m_getClassObject = nullptr;
    PlainFunction m_canUnloadNow = nullptr;
    PlainFunction m_registerServer = nullptr;
    PlainFunction m_unregisterServer = nullptr;
    LONG (*m_registerHandle)(IUnknown*) = nullptr;
    HRESULT (*m_revokeHandle)(LONG) = nullptr;
};
