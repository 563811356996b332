#pragma once
// The plain helpers of the document-type definitions: a record's document type, the identifiers
// of the "#(DTY...)" forms, and the search for a document file in two directories. No state; any
// thread.

#include <optional>
#include <string>

struct VTL_DB_WD;

// The record's FILE_TYPE ("*" when blank or missing, VTL_DB_WD::getFileType); "" without a
// context.
std::string dty_getfiletype(VTL_DB_WD* context);
// Reads an identifier at text into id: up to ':', ')', white space or the end, a '(' taken with
// everything up to its matching ')' (to the end when it has none). Returns the position behind
// it, never beyond the text's NUL.
const char* dty_parse_id(const char* text, std::string& id);
// For each non-blank directory in turn: the directory trimmed and ended by a backslash, followed
// by the file-name part of fileName; the first such path that exists, its names compared without
// regard to case and spelled as on disk. None when neither exists, and when the file-name part
// is blank, which would name the directory itself.
std::optional<std::string> dty_findfile(const char* fileName, const char* directory1,
                                        const char* directory2);
