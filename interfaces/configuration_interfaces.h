#pragma once
// The COM interfaces through which a client reads and edits a session's configuration tree: a
// component (IConfigurationComponent) and the iterators over a component's attributes and over
// a list of components. Plain IUnknown interfaces, methods in their type-library order; "long"
// is a 32-bit signed integer. Returned BSTRs and interfaces belong to the caller.

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct IConfigurationAttributeIterator;
struct IConfigurationComponentIterator;

// {5AB3F34F-D5BE-48CD-9D99-DBB36248FBA9}
inline constexpr IID IID_IConfigurationComponent = {
    0x5AB3F34F, 0xD5BE, 0x48CD, {0x9D, 0x99, 0xDB, 0xB3, 0x62, 0x48, 0xFB, 0xA9}};
// {AA5F1397-767A-4382-8BB1-B5B1974CBF2E}
inline constexpr IID IID_IConfigurationAttributeIterator = {
    0xAA5F1397, 0x767A, 0x4382, {0x8B, 0xB1, 0xB5, 0xB1, 0x97, 0x4C, 0xBF, 0x2E}};
// {CB38C726-956D-44D9-900C-E0419EE7ED66}
inline constexpr IID IID_IConfigurationComponentIterator = {
    0xCB38C726, 0x956D, 0x44D9, {0x90, 0x0C, 0xE0, 0x41, 0x9E, 0xE7, 0xED, 0x66}};

// A component of the session's configuration as the session's own profile sees it: reads show
// its own and inherited data (and, unless bIgnoreSuper, what its super components supply),
// writes go to the session's own profile. 0x80040201 means "not found".
struct IConfigurationComponent : IUnknown {
    static constexpr const IID& kIid = IID_IConfigurationComponent;

    // "Name" gives the component's own name.
    virtual HRESULT GetAttribute(BSTR Name, VARIANT_BOOL bIgnoreSuper, BSTR* pRetval) = 0;
    // Makes value the visible value with as little own data as possible; Private has no effect.
    virtual HRESULT SetAttribute(BSTR Name, BSTR value, VARIANT_BOOL Private) = 0;
    virtual HRESULT RemoveAttribute(BSTR Name) = 0;
    // An empty own value, never overwriting.
    virtual HRESULT CreateAttribute(BSTR Name) = 0;
    // Name: VT_BSTR a child's name, VT_I4 a position in GetComponentIterator's order.
    virtual HRESULT GetChildComponent(VARIANT Name, VARIANT_BOOL bIgnoreSuper,
                                      IConfigurationComponent** ppComponent) = 0;
    virtual HRESULT GetAttributeCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) = 0;
    virtual HRESULT GetComponentCount(VARIANT_BOOL bIgnoreSuper, LONG* pRes) = 0;
    virtual HRESULT GetSuper(IConfigurationComponent** ppRet) = 0;
    virtual HRESULT GetAttributeIterator(VARIANT_BOOL bIgnoreSuper,
                                         IConfigurationAttributeIterator** ppIter) = 0;
    virtual HRESULT GetComponentIterator(VARIANT_BOOL bIgnoreSuper,
                                         IConfigurationComponentIterator** ppIter) = 0;
    // The components whose super chain leads here; the super chain.
    virtual HRESULT GetSubIterator(IConfigurationComponentIterator** ppIter) = 0;
    virtual HRESULT GetSuperIterator(IConfigurationComponentIterator** ppIter) = 0;
    virtual HRESULT CreateChild(BSTR Name, IConfigurationComponent** ppRet) = 0;
    virtual HRESULT RemoveChild(BSTR Name) = 0;
    virtual HRESULT get_Name(BSTR* pName) = 0;
    virtual HRESULT put_Name(BSTR Name) = 0;
    virtual HRESULT get_Abstract(VARIANT_BOOL* pRet) = 0;
    virtual HRESULT put_Abstract(VARIANT_BOOL Abstract) = 0;
    // Null clears the super link.
    virtual HRESULT SetSuper(IConfigurationComponent* pSuper) = 0;
    virtual HRESULT GetFullPathName(BSTR* pName) = 0;
    // The first layer (0 = the session's own profile) with own data, -1 when none.
    virtual HRESULT GetProfile(LONG* pProfile) = 0;
    // Moves the component's own data to the profile the session's profile inherits from, and
    // saves.
    virtual HRESULT Publish() = 0;
    // Saves the whole configuration; bRecursive has no effect.
    virtual HRESULT Save(VARIANT_BOOL bRecursive) = 0;
    // Deletes the component from every profile below the one the session's profile inherits from.
    virtual HRESULT Purge() = 0;
    // Removes the component's own data so that the more general definition shows again.
    virtual HRESULT RestoreDefaults() = 0;
};

// A fixed snapshot of attributes taken when the iterator was made; a fresh iterator stands on
// the first one. Read, then Next, until a read or Next answers E_FAIL.
struct IConfigurationAttributeIterator : IUnknown {
    static constexpr const IID& kIid = IID_IConfigurationAttributeIterator;

    virtual HRESULT Reset() = 0;
    virtual HRESULT Next() = 0;
    virtual HRESULT get_Name(BSTR* pRet) = 0;
    virtual HRESULT get_value(BSTR* pRet) = 0;
};

// A fixed snapshot of components, walked as the attribute iterator.
struct IConfigurationComponentIterator : IUnknown {
    static constexpr const IID& kIid = IID_IConfigurationComponentIterator;

    virtual HRESULT Reset() = 0;
    virtual HRESULT Next() = 0;
    virtual HRESULT get_Component(IConfigurationComponent** ppRet) = 0;
};
