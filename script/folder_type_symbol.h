#pragma once
// The configuration attributes of a context's folder type as the expression language reads them:
// the attribute's value (looked up through the type and its parents) substituted for the context.
// Keeps nothing between calls; any thread.

#include <optional>
#include <string>

struct VTL_DB_WD;

// The substituted value of the attribute; none without a context, folder name or session, when
// the type has no such attribute (also while the session has no object model), or when the
// substitution gives nothing.
std::optional<std::string> getFolderTypeSymbol(VTL_DB_WD* context, const char* attribute);
