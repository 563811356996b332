#pragma once
// IMenu, one item of a menu that the server builds for the client (a chain of items through
// get_Next, a submenu through get_SubMenu), and menu_stack, the names of the menus being built
// by one request, which keeps a menu from including itself. Implemented by the menu modules;
// "long" is a 32-bit signed integer, texts are BSTRs the caller frees.

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <set>
#include <string>
#include <strings.h>

// {7B0C7A3E-5D41-4F0B-9C1A-2E6B8F4D9A31}
inline constexpr IID IID_IMenu = {
    0x7B0C7A3E, 0x5D41, 0x4F0B, {0x9C, 0x1A, 0x2E, 0x6B, 0x8F, 0x4D, 0x9A, 0x31}};

struct IMenu : IDispatch {
    static constexpr const IID& kIid = IID_IMenu;

    virtual HRESULT IsSeparator(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Text(BSTR* pVal) = 0;
    virtual HRESULT HasBitmap(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_BitmapName(BSTR* pVal) = 0;
    virtual HRESULT HasNext(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Next(IMenu** pVal) = 0;
    virtual HRESULT HasSubMenu(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_SubMenu(IMenu** pVal) = 0;
    virtual HRESULT get_CommandId(LONG* pVal) = 0;
    virtual HRESULT get_CommandString(BSTR* pVal) = 0;
    virtual HRESULT get_Argument(BSTR* pVal) = 0;
    virtual HRESULT get_TooltipText(BSTR* pVal) = 0;
    virtual HRESULT HasTooltipText(VARIANT_BOOL* pVal) = 0;
};

// Menu names compare without regard to ASCII case.
struct MenuNameLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// The names of the menus being built by one top-level request.
using menu_stack = std::set<std::string, MenuNameLess>;
