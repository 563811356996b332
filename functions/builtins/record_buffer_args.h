#pragma once
// The texts of "___RecordBuffer" and of "#(recordbuffer ...)": the action table and its match,
// the special names, the words FIELD=value of "Set", the pairs KEY=value of "writeXml" and the
// parenthesised call of the substitution. Pure functions over 8-bit texts, any thread.

#include "interfaces/export_xml_doc.h"

#include <cstddef>
#include <optional>
#include <string>

namespace builtins {

// The actions in the order of the table.
enum class RecordBufferAction {
    Crea,
    Destroy,
    Call,
    Set,
    Load,
    Merge,
    Init,
    Insert,
    Update,
    Edit,
    Duplicate,
    ModalEdit,
    KeyGen,
    WriteXmlBase,
    WriteXml,
    ExportFiles,
    ImportFiles,
    Unknown,
};

// The first row of the table whose word equals the word's first characters, as many as the row
// gives (case ignored, "/" and "\" alike): "Crea" 4, "Destroy" 7, "Call" 4, "Set" 3, "Load" 4,
// "Merge" 5, "Init" 4, "Insert" 6, "Update" 6, "Edit" 4, "Duplicate" 9, "ModalEdit" 9, "KeyGen" 6,
// "writeXmlBase" 12, "writeXml" 8, "ExportFiles" 11, "ImportFiles" 11; Unknown for none.
RecordBufferAction FindRecordBufferAction(const char* word);

// The special names of a working-data context: "__CURRENT__" (11 characters compared, case
// ignored), "__GUIViewParent__" (its first 11 characters compared, case ignored).
enum class RecordBufferSpecial { None, Current, GuiViewParent };
RecordBufferSpecial SpecialRecordBufferName(const char* name);

// A word of "Set": the field before the first "=" (white space before it skipped) and the text
// after it. None for a word without "=".
struct FieldAssignment {
    std::string field;
    std::string value;
};
std::optional<FieldAssignment> ReadFieldAssignment(const char* word);

// Adds the pair of a word of "writeXml" to the extra fields: the key before the first "=" and
// the text after it, or the whole word with an empty value; a later word of the same key
// replaces the value.
void AddExtraPair(IExportXmlDoc::ExtraFields& extra, const char* word);

// The call of "#(recordbuffer NAME text)" in a text that begins at its "(": accepted when the
// "(" has its closing ")" (nesting counted) and the inner text begins, after blanks, with
// "recordbuffer" (any case) followed by white space or ":". The name is the first word after it
// (quotes removed), the text the rest up to the ")" from its first non-blank character; the
// length covers the call up to and including the ")".
struct RecordBufferCall {
    std::size_t length = 0;
    std::string name;
    std::string text;
};
std::optional<RecordBufferCall> ReadRecordBufferCall(const char* text);

} // namespace builtins
