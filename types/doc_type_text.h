#pragma once
// The small helpers the document-type definitions share: blank results, trimming, a record's
// fields, the procedure name of a context for the error log, and the single path component that
// the copies demand of record data. No state; any thread.

#include <optional>
#include <string>

struct VTL_DB_WD;

namespace types {

// No text, or only blank-like characters.
bool blank(const std::optional<std::string>& text);
// Without leading and trailing blank-like characters.
std::string Trimmed(std::string text);
// The value of the record's field, padded to its width; none when there is no context, the
// record lacks the field or it has no value.
std::optional<std::string> field_value(VTL_DB_WD* context, const char* name);
bool has_field(VTL_DB_WD* context, const char* name);
// The context's procedure-file name ("" for none); "??" without a context.
const char* procedure_name(VTL_DB_WD* context);
// The context's folder name; "???" without one.
const char* folder_name(VTL_DB_WD* context);
// Whether the text names one entry of a directory: not empty, no "/" or "\", not "." or "..".
bool single_path_component(const std::string& text);

} // namespace types
