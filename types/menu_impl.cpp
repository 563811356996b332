// The server's menu items: the IMenu methods and the substitution of a built item's texts.
#include "types/menu_impl.h"

#include "base/heap_text.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/bstr.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <optional>

namespace {

VARIANT_BOOL AsVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT OutBool(VARIANT_BOOL* pVal, bool value) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = AsVariantBool(value);
    return S_OK;
}

// A copy of the text for the caller (an empty text, never null, when there is none).
HRESULT OutText(BSTR* pVal, const std::u16string& text) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal == nullptr ? E_OUTOFMEMORY : S_OK;
}

// A text under a display flag: null for the caller while the flag is clear.
HRESULT OutFlaggedText(BSTR* pVal, const std::u16string& text, bool flagSet) {
    if (!flagSet) {
        if (pVal != nullptr)
            *pVal = nullptr;
        return S_OK;
    }
    return OutText(pVal, text);
}

HRESULT OutItem(IMenu** pVal, const CComPtr<IMenu>& item) {
    return pVal == nullptr ? E_POINTER : item.CopyTo(pVal);
}

// Takes over a heap text of the substitution (null: nothing).
std::optional<std::string> TakeHeapText(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string result(text);
    str_free(&text);
    return result;
}

std::optional<std::string> TakeBstr(HRESULT hr, BSTR text) {
    std::optional<std::string> result;
    if (SUCCEEDED(hr))
        result = platform::com::BstrToAnsi(text);
    SysFreeString(text);
    return result;
}

// One pass for a text without command: the record buffer's substitution when the context has a
// record, else the folder's, else the context's own; nothing when the pass fails.
std::optional<std::string> SubstituteOnce(VTL_DB_WD& context, const std::string& text) {
    if (IRecordBuffer* record = context.getIRecordBuffer()) {
        BSTR in = platform::com::AnsiToBstr(text);
        BSTR out = nullptr;
        const HRESULT hr = record->Substitute(in, &out);
        SysFreeString(in);
        return TakeBstr(hr, out);
    }
    if (IVantrelFolder* folder = context.getIFolder()) {
        BSTR in = platform::com::AnsiToBstr(text);
        BSTR out = nullptr;
        const HRESULT hr = folder->Substitute(in, &out);
        SysFreeString(in);
        return TakeBstr(hr, out);
    }
    return TakeHeapText(heap_text_failure_as_none(context.substitute(text.c_str())));
}

bool HoldsSubstitution(const std::string& text) {
    return text.find_first_of("#@$") != std::string::npos;
}

} // namespace

CComPtr<CMenuImpl> CMenuImpl::Create() {
    return CComPtr<CMenuImpl>(new CMenuImpl);
}

HRESULT CMenuImpl::IsSeparator(VARIANT_BOOL* pVal) {
    return OutBool(pVal, m_separator);
}

HRESULT CMenuImpl::get_Text(BSTR* pVal) {
    return OutFlaggedText(pVal, m_text, (m_displayFlags & kHasText) != 0);
}

HRESULT CMenuImpl::HasBitmap(VARIANT_BOOL* pVal) {
    return OutBool(pVal, !m_bitmapName.empty() && (m_displayFlags & kHasBitmap) != 0);
}

HRESULT CMenuImpl::get_BitmapName(BSTR* pVal) {
    return OutFlaggedText(pVal, m_bitmapName, (m_displayFlags & kHasBitmap) != 0);
}

HRESULT CMenuImpl::HasNext(VARIANT_BOOL* pVal) {
    return OutBool(pVal, m_next != nullptr);
}

HRESULT CMenuImpl::get_Next(IMenu** pVal) {
    return OutItem(pVal, m_next);
}

HRESULT CMenuImpl::HasSubMenu(VARIANT_BOOL* pVal) {
    return OutBool(pVal, m_submenu != nullptr);
}

HRESULT CMenuImpl::get_SubMenu(IMenu** pVal) {
    return OutItem(pVal, m_submenu);
}

HRESULT CMenuImpl::get_CommandId(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = m_commandId;
    return S_OK;
}

HRESULT CMenuImpl::get_CommandString(BSTR* pVal) {
    return OutText(pVal, m_commandString);
}

HRESULT CMenuImpl::get_Argument(BSTR* pVal) {
    return OutText(pVal, m_argument);
}

HRESULT CMenuImpl::get_TooltipText(BSTR* pVal) {
    return OutText(pVal, m_tooltipText);
}

HRESULT CMenuImpl::HasTooltipText(VARIANT_BOOL* pVal) {
    return OutBool(pVal, !m_tooltipText.empty() && (m_displayFlags & kHasTooltip) != 0);
}

void CMenuImpl::FinalRelease() {
    m_submenu.Release();
    // The rest of the chain goes in a loop, not by one nested release per item, so that a long
    // menu cannot exhaust the stack: an item that only its predecessor still holds hands its own
    // successor over before it is released. An item the client still holds keeps its chain.
    IMenu* next = m_next.Detach();
    while (next != nullptr) {
        auto* item = dynamic_cast<CMenuImpl*>(next);
        IMenu* after =
            item != nullptr && item->GetRefCount() == 1 ? item->m_next.Detach() : nullptr;
        next->Release();
        next = after;
    }
}

void CMenuImpl::SetText(const std::string& text) {
    m_text = platform::com::AnsiToWide(text);
}

void CMenuImpl::SetBitmapName(const std::string& name) {
    m_bitmapName = platform::com::AnsiToWide(name);
}

void CMenuImpl::SetCommandString(const std::string& command) {
    m_commandString = platform::com::AnsiToWide(command);
}

void CMenuImpl::SetArgument(const std::string& argument) {
    m_argument = platform::com::AnsiToWide(argument);
}

void CMenuImpl::SetTooltipText(const std::string& tooltip) {
    m_tooltipText = platform::com::AnsiToWide(tooltip);
}

bool CMenuImpl::FillFromItem(VTL_DB_WD* context) {
    VTL_DB_WD none;
    VTL_DB_WD& where = context != nullptr ? *context : none;
    const bool textSettled = SubstituteText(where, m_text);
    const bool bitmapSettled = SubstituteText(where, m_bitmapName);
    return textSettled && bitmapSettled;
}

bool CMenuImpl::SubstituteText(VTL_DB_WD& context, std::u16string& wide) const {
    if (wide.empty())
        return true;
    std::string text = platform::com::WideToAnsi(wide);
    if (m_commandId >= 1) {
        const std::optional<std::string> once =
            TakeHeapText(heap_text_failure_as_none(context.substitute(text.c_str())));
        const std::optional<std::string> twice =
            once ? TakeHeapText(heap_text_failure_as_none(context.substitute(once->c_str())))
                 : std::nullopt;
        wide = platform::com::AnsiToWide(twice.value_or(std::string()));
        return true;
    }
    bool settled = false;
    for (int pass = 0; pass < kMaxSubstitutionPasses && !settled; ++pass) {
        if (!HoldsSubstitution(text)) {
            settled = true;
            break;
        }
        const std::optional<std::string> next = SubstituteOnce(context, text);
        settled = !next || *next == text;
        if (next)
            text = *next;
    }
    wide = platform::com::AnsiToWide(text);
    return settled || !HoldsSubstitution(text);
}
