/*
 * Wraps access to a record's fields and names so that a null context gives a fallback instead of a
 * crash, and tests and trims texts.
 */
#include "types/doc_type_text.h"

#include "base/text_scan.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <cstring>

namespace types {

bool blank(const std::optional<std::string>& text) {
    return !text || empty(text->c_str());
}

std::string Trimmed(std::string text) {
    // trim works inside the string's own buffer and does not change its size, so the length is
    // taken again from the NUL it leaves.
    trim(text.data(), text.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
}

const char* procedure_name(VTL_DB_WD* context) {
    return context != nullptr ? context->getModuleName() : "??";
}

const char* folder_name(VTL_DB_WD* context) {
    const char* folder = context != nullptr ? context->getFolderName() : "";
    return *folder != '\0' ? folder : "???";
}

std::optional<std::string> field_value(VTL_DB_WD* context, const char* name) {
    // This test also covers a null context and an empty name.
    if (!has_field(context, name))
        return std::nullopt;
    return take_heap_text(context->getFieldValueAt(context->getFieldNo(name)));
}

bool has_field(VTL_DB_WD* context, const char* name) {
    return context != nullptr && !empty(name) && context->getFieldNo(name) >= 0;
}

bool single_path_component(const std::string& text) {
    return !text.empty() && text.find_first_of("/\\") == std::string::npos && text != "." &&
           text != "..";
}

} // namespace types
