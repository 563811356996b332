/*
 * Answers two parenthesised keyword calls with texts from the session's configuration. Both
 * Substitute methods take the same path: keyword_call recognises the call, substitute_call
 * resolves the calls nested in its text, and root, child and attribute walk the configuration
 * components down to one attribute. Until the text is substituted a call can still be declined,
 * with a consumed count of 0; from then on it counts as consumed and ends as replaced or removed
 * text.
 */
#include "script/subst_field_desc.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/configuration_interfaces.h"
#include "interfaces/session.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The longest field name that has a caption component ("_1" follows it), and the longest
// attribute name.
constexpr std::size_t kMaxCaptionField = 253;
constexpr std::size_t kMaxAttributeName = 255;

// A blank or one of the control characters 9 to 13, tab to carriage return.
bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The keyword behind "(" and blanks, followed by white space or, after blanks, by a colon: the
// closing parenthesis of the call, else null.
const char* keyword_call(const char* text, std::string_view keyword) {
    if (text == nullptr || *text != '(')
        return nullptr;
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return nullptr;
    const char* p = skipspace(text + 1);
    if (!subst_starts_nocase(p, keyword))
        return nullptr;
    p += keyword.size();
    // "(FieldDesc X)" and "(FieldDesc:X)" pass; "(FieldDescX)" and the bare "(FieldDesc)" do not.
    return is_white(*p) || *skipspace(p) == ':' ? close : nullptr;
}

// The call from the keyword to its closing parenthesis, substituted, into call; after is set
// behind the keyword, its blanks and one colon with its blanks. False (4716 logged) when the
// substitution gives nothing.
bool substitute_call(const SubstFunc& function, void* context, const char* text, const char* close,
                     std::size_t keyword, std::string& call, const char*& after) {
    SubstFuncList* list = function.getList();
    const char* start = skipspace(text + 1);
    // The closing parenthesis stays out of the substituted text, so the callers can read a name or
    // format up to the end of the string.
    std::optional<std::string> substituted =
        list != nullptr ? list->Substitute(context, std::string(start, close).c_str())
                        : std::nullopt;
    if (!substituted) {
        errplog(4716, "Out of Memory");
        return false;
    }
    call = std::move(*substituted);
    // keyword is the length of the keyword. The substitution may have shortened the text, so the
    // offset is capped at its size. after points into call, which the caller must keep unchanged
    // while it uses the pointer.
    const char* p = skipspace(call.c_str() + std::min(keyword, call.size()));
    if (*p == ':')
        p = skipspace(p + 1);
    after = p;
    return true;
}

// The child component of that name, with the super components; null when there is none.
CComPtr<IConfigurationComponent> child(IConfigurationComponent* component,
                                       const std::string& name) {
    CComPtr<IConfigurationComponent> found;
    if (component != nullptr)
        component->GetChildComponent(CComVariant(std::string_view(name)), VARIANT_FALSE, &found);
    return found;
}

// The attribute's value with the super components; empty when it is missing.
std::string attribute(IConfigurationComponent* component, const std::string& name) {
    CComBSTR value;
    if (component == nullptr ||
        FAILED(component->GetAttribute(CComBSTR(std::string_view(name)), VARIANT_FALSE, &value)))
        return "";
    return value.ToAnsi();
}

// Null without a session or when the configuration is not found. child and attribute take null as
// well, so a chain of these calls needs no check between its steps and simply ends in an empty
// text.
CComPtr<IConfigurationComponent> root(ISession* session, CONFIGTYPE type) {
    CComPtr<IConfigurationComponent> found;
    if (session != nullptr)
        session->GetConfiguration(type, &found);
    return found;
}

// Counts from the opening to the closing parenthesis, both included: 13 for "(FieldDesc X)".
void set_consumed(int* consumed, const char* text, const char* close) {
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
}

} // namespace

SubstResult Subst_FieldDesc::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* close = keyword_call(text, "FieldDesc");
    if (close == nullptr || wd == nullptr || wd->getIFolder() == nullptr)
        return SubstResult::declined();
    // The text has to be copied before str_free releases it.
    char* type = wd->getEntityType();
    const std::string entityType = type != nullptr ? type : "";
    str_free(&type);
    if (entityType.empty())
        return SubstResult::declined();
    std::string call;
    const char* p = nullptr;
    // 9 is the length of "FieldDesc" and must change together with the keyword given to
    // keyword_call.
    if (!substitute_call(*this, context, text, close, 9, call, p))
        return SubstResult::declined();
    const char* end = p;
    while (subst_name_char(*end))
        ++end;
    const std::string field(p, end);
    // Only a colon that follows the name directly or after blanks starts a format; other text
    // behind the name is ignored.
    const char* colon = skipspace(end);
    std::string format;
    if (*colon == ':')
        format = colon + 1;
    set_consumed(consumed, text, close);

    std::string caption;
    // 253 characters and "_1" make 255. A longer name skips the configuration and goes on to the
    // fallback below with an empty caption.
    if (field.size() <= kMaxCaptionField) {
        CComPtr<IConfigurationComponent> fieldComponent =
            child(child(child(root(getUser(), CONFIGTYPE_EntityType), entityType), "GUIFields"),
                  field + "_1");
        caption = attribute(fieldComponent, "Caption");
        if (caption.empty())
            caption = attribute(fieldComponent, "Description");
    }
    std::string result;
    trim(caption.data(), caption.c_str());
    // trim works inside the buffer and cannot change the string's size, so the first character
    // shows whether any text is left, where caption.empty() would not.
    if (caption.c_str()[0] != '\0' && getList() != nullptr)
        result = getList()->Substitute(context, caption.c_str()).value_or("");
    // Without a usable caption, a field known to the context is shown by its own name, and an
    // unknown one vanishes from the text. The format applies to the name as it does to a caption.
    if (result.empty()) {
        if (wd->getFieldNo(field.c_str()) < 0)
            return SubstResult::removed();
        result = field;
    }
    if (!format.empty())
        subst_format(result, format);
    return SubstResult::replaced(std::move(result));
}

SubstResult Subst_GuiViewAttribute::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* close = keyword_call(text, "GuiViewAttribute");
    char* name = close != nullptr && wd != nullptr ? wd->getViewName() : nullptr;
    const std::string view = name != nullptr ? name : "";
    str_free(&name);
    if (view.empty())
        return SubstResult::declined();
    std::string call;
    const char* p = nullptr;
    // 16 is the length of "GuiViewAttribute".
    if (!substitute_call(*this, context, text, close, 16, call, p))
        return SubstResult::declined();
    // The first colon ends the attribute name; everything behind it, less leading blanks, is the
    // format.
    const char* colon = std::strchr(p, ':');
    const std::string attributeName = colon != nullptr ? std::string(p, colon) : std::string(p);
    const std::string format = colon != nullptr ? skipspace(colon + 1) : "";
    // Set before the checks that follow, because a removed call must be consumed as well.
    set_consumed(consumed, text, close);
    if (attributeName.size() > kMaxAttributeName)
        return SubstResult::removed();
    std::string value =
        attribute(child(root(getUser(), CONFIGTYPE_ViewDefinition), view), attributeName);
    if (value.empty())
        return SubstResult::removed();
    if (!format.empty())
        subst_format(value, format);
    return SubstResult::replaced(std::move(value));
}
