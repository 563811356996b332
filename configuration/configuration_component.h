#pragma once
// CConfigurationComponent: the COM object through which a client reads and edits one component
// of a session's configuration, as layer 0 (the session's own profile) sees it; writes go to
// layer 0, saving, publishing and purging to the configuration. Free-threaded (atomic counts,
// any thread): every call holds the configuration's lock. The object keeps a plain pointer to
// its component; once the component has been deleted or the configuration is gone, every call
// answers E_UNEXPECTED, as an object that wraps nothing does, and never touches freed memory.

#include "configuration/config_liveness.h"
#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_object.h"

#include <cstdint>
#include <memory>

class CConfigComponent;

class CConfigurationComponent
    : public platform::com::ComObject<CConfigurationComponent, IConfigurationComponent> {
public:
    // A new object wrapping the component (SetComponent), queried for IConfigurationComponent
    // into *out (a reference for the caller): S_OK, or the failing HRESULT with *out null. The
    // caller holds the configuration's lock (or no other thread changes its tree).
    static HRESULT Create(CConfigComponent* component, IConfigurationComponent** out);

    // Wraps the component (null: nothing), which belongs to a configuration that exists; the
    // caller holds its lock, as for Create.
    void SetComponent(CConfigComponent* component);

    HRESULT GetAttribute(BSTR Name, VARIANT_BOOL bIgnoreSuper, BSTR* pRetval) override;
    HRESULT SetAttribute(BSTR Name, BSTR value, VARIANT_BOOL Private) override;
    HRESULT RemoveAttribute(BSTR Name) override;
    HRESULT CreateAttribute(BSTR Name) override;
    HRESULT GetChildComponent(VARIANT Name, VARIANT_BOOL bIgnoreSuper,
                              IConfigurationComponent** ppComponent) override;
    HRESULT GetAttributeCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) override;
    HRESULT GetComponentCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) override;
    HRESULT GetSuper(IConfigurationComponent** ppRet) override;
    HRESULT GetAttributeIterator(VARIANT_BOOL bIgnoreSuper,
                                 IConfigurationAttributeIterator** ppIter) override;
    HRESULT GetComponentIterator(VARIANT_BOOL bIgnoreSuper,
                                 IConfigurationComponentIterator** ppIter) override;
    HRESULT GetSubIterator(IConfigurationComponentIterator** ppIter) override;
    HRESULT GetSuperIterator(IConfigurationComponentIterator** ppIter) override;
    HRESULT CreateChild(BSTR Name, IConfigurationComponent** ppRet) override;
    HRESULT RemoveChild(BSTR Name) override;
    HRESULT get_Name(BSTR* pName) override;
    HRESULT put_Name(BSTR Name) override;
    HRESULT get_Abstract(VARIANT_BOOL* pRet) override;
    HRESULT put_Abstract(VARIANT_BOOL Abstract) override;
    HRESULT SetSuper(IConfigurationComponent* pSuper) override;
    HRESULT GetFullPathName(BSTR* pName) override;
    HRESULT GetProfile(LONG* pProfile) override;
    HRESULT Publish() override;
    HRESULT Save(VARIANT_BOOL bRecursive) override;
    HRESULT Purge() override;
    HRESULT RestoreDefaults() override;

private:
    // Runs work(component) under the configuration's lock while the component exists; else
    // E_UNEXPECTED. A thrown error gives E_OUTOFMEMORY or E_FAIL.
    template <class Work> HRESULT Run(Work&& work);
    // Re-points the object to another component of the same configuration (under its lock).
    void Point(CConfigComponent* component);

    std::shared_ptr<configuration::ConfigLiveness> m_liveness; // set once, before hand-out
    CConfigComponent* m_component = nullptr;                   // guarded by the lock
    std::uint64_t m_serial = 0;                                // guarded by the lock
};
