/*
 * The three registry functions share one routine and differ only in the keyword they answer to and
 * the reader they pass. The routine recognises the call, splits its arguments into key path, value
 * name and format, reads the value and formats it. Once the keyword and something behind it are
 * found, the call is always replaced, if need be by an empty text.
 */
#include "script/subst_registry.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "script/registry_values.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"

#include <string>

namespace {

using Reader = std::string (*)(const char* keyPath, const char* valueName, bool* otherType);

SubstResult substitute_registry(const SubstFunc& function, const char* keyword, Reader read,
                                void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return SubstResult::declined();
    const char* p = skipspace(open + 1);
    if (!subst_starts_nocase(p, keyword))
        return SubstResult::declined();
    // The 4 is the length of the keyword, so every keyword passed in must have four characters. A
    // call with nothing behind it, such as "(HKCU)", is declined.
    p = skipspace(p + 4);
    if (p >= close)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);

    std::string arguments(p, close);
    // getnextarg moves a writable cursor, so it works on a copy that must live as long as the
    // argument pointers are used.
    char* cursor = arguments.data();
    const char* keyArgument = getnextarg(&cursor);
    const char* valueName = getnextarg(&cursor);
    const char* format = getnextarg(&cursor);
    SubstFuncList* list = function.getList();
    // Only the key path may hold nested calls; value name and format are taken literally.
    const std::string keyPath =
        list != nullptr ? list->Substitute(context, keyArgument).value_or("") : "";
    // An empty value name is passed to the reader as null, just like an omitted one.
    if (valueName != nullptr && *valueName == '\0')
        valueName = nullptr;
    bool otherType = false;
    std::string value = read(keyPath.c_str(), valueName, &otherType);
    if (otherType)
        errplog(4719, "#(%s \"%s\" %s): the value is no string value", keyword, keyPath.c_str(),
                valueName != nullptr ? valueName : "");
    // The format argument must begin with a colon, and an empty value stays empty whatever the
    // format.
    if (format != nullptr && *format == ':' && !value.empty())
        subst_format(value, format + 1);
    return SubstResult::replaced(std::move(value));
}

} // namespace

SubstResult subst_HKCU::Substitute(void* context, const char* text, int* consumed) {
    return substitute_registry(*this, "HKCU", &reg_hkcu_value, context, text, consumed);
}

SubstResult subst_HKCR::Substitute(void* context, const char* text, int* consumed) {
    return substitute_registry(*this, "HCLS", &reg_hkcr_value, context, text, consumed);
}

SubstResult subst_HKLM::Substitute(void* context, const char* text, int* consumed) {
    return substitute_registry(*this, "HLOM", &reg_hklm_value, context, text, consumed);
}
