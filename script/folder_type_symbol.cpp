#include "script/folder_type_symbol.h"

std::optional<std::string> getFolderTypeSymbol(VTL_DB_WD*, const char*) {
    // Folder types and their attributes belong to the session's object model, which sessions do
    // not have yet: no folder type has an attribute.
    return std::nullopt;
}
