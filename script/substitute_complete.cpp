/*
 * Feeds a text back into an object's Substitute until it holds no marker, a pass changes nothing,
 * a pass fails or the shared bound is reached. The exported functions only choose the interface;
 * the template holds the loop, in which the output of one pass is the input of the next.
 * SubstitutionRunaway is asked before each pass and does its own logging.
 */
#include "script/substitute_complete.h"

#include "base/error_log.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"

#include <string_view>

namespace {

// A text that every pass makes anew (a reference that expands to itself and more) stops here,
// as the dollar expansion stops its own runaways.
constexpr int kMaxPasses = 64;
constexpr UINT kMaxLength = UINT{1} << 24;

// A null m_str becomes an empty view, because a string_view cannot be built from a null pointer.
std::u16string_view view_of(const CComBSTR& text) {
    return {text.m_str != nullptr ? text.m_str : u"", text.Length()};
}

bool has_marker(const CComBSTR& text) {
    return view_of(text).find_first_of(u"@$#") != std::u16string_view::npos;
}

template <class Object> HRESULT substitute_complete(Object* object, BSTR input, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (object == nullptr)
        return E_POINTER;
    CComBSTR current(SysStringLen(input), input);
    if (current.m_str == nullptr)
        return E_OUTOFMEMORY;
    HRESULT result = S_OK;
    for (int passes = 0; result == S_OK && has_marker(current); ++passes) {
        // The marker test in the loop head comes first, so a text that is finished after the 64th
        // pass still ends with S_OK.
        if (SubstitutionRunaway(current, passes)) {
            result = S_FALSE;
            break;
        }
        CComBSTR next;
        result = object->Substitute(current, &next);
        // The same input would give the same output again, so S_FALSE ends the loop here.
        if (result == S_OK && view_of(next) == view_of(current))
            result = S_FALSE;
        // Done for a failed pass too, so that *out carries what that pass left.
        current = std::move(next);
    }
    *out = current.Detach();
    return result;
}

} // namespace

bool SubstitutionRunaway(BSTR text, int passes) {
    const UINT length = SysStringLen(text);
    // Passes count from 0: at 63 one more may run, at 64 none.
    if (passes < kMaxPasses && length < kMaxLength)
        return false;
    const std::u16string_view wide(text != nullptr ? text : u"", length);
    const std::string start = platform::com::WideToAnsi(wide.substr(0, 30));
    errplog(4713, "repeated substitution stopped after %d passes at %u characters: \"%s...\"",
            passes, length, start.c_str());
    return true;
}

HRESULT SubstituteCompleteRec(IRecordBuffer* record, BSTR input, BSTR* out) {
    return substitute_complete(record, input, out);
}

HRESULT SubstituteCompleteFolder(IVantrelFolder* folder, BSTR input, BSTR* out) {
    return substitute_complete(folder, input, out);
}

HRESULT SubstituteCompleteUser(IVantrelUser* user, BSTR input, BSTR* out) {
    return substitute_complete(user, input, out);
}
