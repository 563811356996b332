#pragma once
// The Properties collection of a connection: the provider's dynamic properties ("DBMS Version",
// "Current Catalog", "Data Source Name"), looked up by name (case ignored) or index. Raw methods
// return HRESULTs and set the thread's error info; the Get forms raise _com_error.

#include "platform/ado/ado_ptr.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/com/variant.h"

// {1761E5C4-08CB-4122-99B6-3BD0B71D3527}
inline constexpr IID IID_Property = {
    0x1761E5C4, 0x08CB, 0x4122, {0x99, 0xB6, 0x3B, 0xD0, 0xB7, 0x1D, 0x35, 0x27}};
// {D517E388-1E2B-4C22-A447-4B496DAFE5FC}
inline constexpr IID IID_Properties = {
    0xD517E388, 0x1E2B, 0x4C22, {0xA4, 0x47, 0x4B, 0x49, 0x6D, 0xAF, 0xE5, 0xFC}};

struct Property : IDispatch {
    static constexpr const IID& kIid = IID_Property;

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;

    CComBSTR GetName();
    CComVariant GetValue();
};
using PropertyPtr = AdoPtr<Property>;

struct Properties : IDispatch {
    static constexpr const IID& kIid = IID_Properties;

    virtual HRESULT get_Count(LONG* count) = 0;
    // index: a name (VT_BSTR) or a position from 0 (a number); adErrItemNotFound otherwise.
    virtual HRESULT get_Item(VARIANT index, Property** item) = 0;

    LONG GetCount();
    PropertyPtr GetItem(const VARIANT& index);
};
using PropertiesPtr = AdoPtr<Properties>;
