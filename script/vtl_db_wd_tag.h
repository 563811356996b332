#pragma once
// The tag that opens every working-data context: the text "VTL_DB_WD" with its terminating NUL,
// ten bytes. Script calls hand contexts on as untyped pointers; a receiver uses one as a context
// only when is_vtl_db_wd says so. Plain constants and a function without state.

namespace script {

inline constexpr char kVtlDbWdTag[] = "VTL_DB_WD";
inline constexpr int kVtlDbWdTagSize = sizeof kVtlDbWdTag; // NUL included

// True when the first ten bytes at context are the tag, NUL included; false for null. The bytes
// are compared one by one up to the first difference, so a NUL-terminated text of any length is
// never read past its end.
bool is_vtl_db_wd(const void* context);

} // namespace script
