#include "types/doc_type_definitions.h"

std::optional<std::string> CDTY_VTL::Substitute(VTL_DB_WD*, const char*, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    // Without document types no text is a form of theirs.
    return std::nullopt;
}
