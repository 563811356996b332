#pragma once
// CMenuImpl, the server's IMenu: one menu item with its texts, display flags, command id, the
// next item of its menu and the first item of its submenu (a reference held on each, given back
// when the item goes). Made by the menu modules only; the reference count is atomic, so the
// client may release items on any thread. Each method catches everything and answers an HRESULT.

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "types/menu_interface.h"

#include <string>

struct VTL_DB_WD;

class CMenuImpl : public platform::com::ComObject<CMenuImpl, IMenu> {
public:
    // Display flags: which of text, bitmap and tooltip the client is to show.
    static constexpr int kHasText = 0x1;
    static constexpr int kHasBitmap = 0x2;
    static constexpr int kHasTooltip = 0x4;
    // Passes of the substitution of a text without command before it is kept as it stands.
    static constexpr int kMaxSubstitutionPasses = 16;

    // A new item (no separator, empty texts, display flags 7, no next item or submenu, command
    // id -1) holding one reference, which the caller owns.
    static CComPtr<CMenuImpl> Create();

    // IMenu. Booleans are VARIANT_TRUE (-1) or VARIANT_FALSE; a null out pointer gives E_POINTER.
    // get_Text and get_BitmapName write null when their display flag is clear.
    HRESULT IsSeparator(VARIANT_BOOL* pVal) override;
    HRESULT get_Text(BSTR* pVal) override;
    HRESULT HasBitmap(VARIANT_BOOL* pVal) override;
    HRESULT get_BitmapName(BSTR* pVal) override;
    HRESULT HasNext(VARIANT_BOOL* pVal) override;
    // The next item (or submenu) with a new reference for the caller, or null.
    HRESULT get_Next(IMenu** pVal) override;
    HRESULT HasSubMenu(VARIANT_BOOL* pVal) override;
    HRESULT get_SubMenu(IMenu** pVal) override;
    HRESULT get_CommandId(LONG* pVal) override;
    HRESULT get_CommandString(BSTR* pVal) override;
    HRESULT get_Argument(BSTR* pVal) override;
    HRESULT get_TooltipText(BSTR* pVal) override;
    HRESULT HasTooltipText(VARIANT_BOOL* pVal) override;

    // Gives back the next item and the submenu.
    void FinalRelease();

    // The menu builder's side.
    void SetSeparator(bool separator) { m_separator = separator; }
    bool GetSeparator() const { return m_separator; }
    void SetText(const std::string& text);
    void SetBitmapName(const std::string& name);
    void SetCommandString(const std::string& command);
    void SetArgument(const std::string& argument);
    void SetTooltipText(const std::string& tooltip);
    void SetDisplayFlags(int flags) { m_displayFlags = flags; }
    void SetCommandId(int id) { m_commandId = id; }
    int GetCommandId() const { return m_commandId; }
    // Links the item (null: none) with a reference of its own, giving back the one held before.
    void SetNext(IMenu* next) { m_next = next; }
    void SetSubMenu(IMenu* submenu) { m_submenu = submenu; }
    // The next item, without a reference.
    IMenu* PeekNext() const { return m_next; }

    // Substitutes the text and then the bitmap name in the context. An item with a command
    // (id 1 or more): two passes of the context's substitution, nothing from the first giving an
    // empty text. Without a command: while the text holds one of "#@$", a pass through the
    // context's record buffer, else its folder, else the context, until a pass changes nothing
    // or fails (the text is kept as it stands) or kMaxSubstitutionPasses passes were made.
    // False when a text was still changing after the last pass allowed.
    bool FillFromItem(VTL_DB_WD* context);

private:
    CMenuImpl() = default;

    // Substitutes one text as FillFromItem says; false when it was cut off at the pass limit.
    bool SubstituteText(VTL_DB_WD& context, std::u16string& text) const;

    bool m_separator = false;
    std::u16string m_text;
    std::u16string m_bitmapName;
    std::u16string m_commandString;
    std::u16string m_argument;
    std::u16string m_tooltipText;
    int m_displayFlags = kHasText | kHasBitmap | kHasTooltip;
    CComPtr<IMenu> m_next;
    CComPtr<IMenu> m_submenu;
    int m_commandId = -1;
};
