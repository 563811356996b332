// The action table of "___RecordBuffer" and the texts its actions and its substitution read.
#include "functions/builtins/record_buffer_args.h"

#include "base/text_scan.h"

#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

namespace builtins {

namespace {

// The length is the number of characters compared and must not exceed that of the word, as
// BeginsWith does not look for the row's end.
struct ActionRow {
    const char* word;
    std::size_t length;
    RecordBufferAction action;
};

// Searched in this order, so that "writeXmlBase" is found before "writeXml".
constexpr ActionRow kActions[] = {
    {"Crea", 4, RecordBufferAction::Crea},
    {"Destroy", 7, RecordBufferAction::Destroy},
    {"Call", 4, RecordBufferAction::Call},
    {"Set", 3, RecordBufferAction::Set},
    {"Load", 4, RecordBufferAction::Load},
    {"Merge", 5, RecordBufferAction::Merge},
    {"Init", 4, RecordBufferAction::Init},
    {"Insert", 6, RecordBufferAction::Insert},
    {"Update", 6, RecordBufferAction::Update},
    {"Edit", 4, RecordBufferAction::Edit},
    {"Duplicate", 9, RecordBufferAction::Duplicate},
    {"ModalEdit", 9, RecordBufferAction::ModalEdit},
    {"KeyGen", 6, RecordBufferAction::KeyGen},
    {"writeXmlBase", 12, RecordBufferAction::WriteXmlBase},
    {"writeXml", 8, RecordBufferAction::WriteXml},
    {"ExportFiles", 11, RecordBufferAction::ExportFiles},
    {"ImportFiles", 11, RecordBufferAction::ImportFiles},
};

// Case ignored, and a slash equals a backslash, as in path-like words.
char Folded(char c) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // characters above 127 can have.
    return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares a prefix only: "Created" matches the row "Crea", while "Cre" fails at its terminator,
// which also keeps the loop from reading past a short word.
bool BeginsWith(const char* word, const char* row, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (word[i] == '\0' || Folded(word[i]) != Folded(row[i]))
            return false;
    return true;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

RecordBufferAction FindRecordBufferAction(const char* word) {
    if (word == nullptr)
        return RecordBufferAction::Unknown;
    for (const ActionRow& row : kActions)
        if (BeginsWith(word, row.word, row.length))
            return row.action;
    return RecordBufferAction::Unknown;
}

RecordBufferSpecial SpecialRecordBufferName(const char* name) {
    // The full length of "__CURRENT__", so "__CURRENT__2" counts as that name too; of the other
    // name only "__GUIViewPa" is compared.
    constexpr std::size_t kCompared = 11;
    if (name == nullptr)
        return RecordBufferSpecial::None;
    if (strncasecmp(name, "__CURRENT__", kCompared) == 0)
        return RecordBufferSpecial::Current;
    if (strncasecmp(name, "__GUIViewParent__", kCompared) == 0)
        return RecordBufferSpecial::GuiViewParent;
    return RecordBufferSpecial::None;
}

std::optional<FieldAssignment> ReadFieldAssignment(const char* word) {
    if (word == nullptr)
        return std::nullopt;
    const char* field = skipspace(word);
    const char* equals = std::strchr(field, '=');
    if (equals == nullptr)
        return std::nullopt;
    // Only the first "=" divides: " NAME=a=b" gives the field "NAME" and the value "a=b". Blanks
    // directly before the "=" stay in the field.
    return FieldAssignment{std::string(field, equals), std::string(equals + 1)};
}

// A null word counts as an empty one and adds an empty key with an empty value.
void AddExtraPair(IExportXmlDoc::ExtraFields& extra, const char* word) {
    const std::string text = word != nullptr ? word : "";
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        extra[text] = "";
    else
        extra[text.substr(0, equals)] = text.substr(equals + 1);
}

std::optional<RecordBufferCall> ReadRecordBufferCall(const char* text) {
    // The number of characters in "recordbuffer".
    constexpr std::size_t kKeyword = 12;
    if (text == nullptr || *text != '(')
        return std::nullopt;
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return std::nullopt;
    const char* inner = text + 1;
    while (IsWhite(*inner) && inner < close)
        ++inner;
    // The length test comes first: it makes sure that inner[kKeyword] lies before the closing
    // parenthesis. "(recordbuffer)" therefore fails, as no separator follows the keyword.
    if (close - inner <= static_cast<std::ptrdiff_t>(kKeyword) ||
        strncasecmp(inner, "recordbuffer", kKeyword) != 0 ||
        !(inner[kKeyword] == ':' || IsWhite(inner[kKeyword])))
        return std::nullopt;
    RecordBufferCall call;
    // Counted from the "(", without a "#" before it: "(recordbuffer A x)" gives 18.
    call.length = static_cast<std::size_t>(close - text) + 1;
    const char* rest = inner + kKeyword;
    if (*rest == ':')
        ++rest;
    // getnextarg needs a writable, terminated text, so it works on a copy that ends before the
    // ")". The cursor points into this copy, which must stay unchanged until name and text are
    // taken out.
    std::vector<char> words(rest, close);
    words.push_back('\0');
    char* cursor = words.data();
    // Without a word here the name stays empty and the call is still returned; finding no buffer
    // for it is left to the caller.
    if (const char* name = getnextarg(&cursor))
        call.name = name;
    // The cursor is null when nothing follows the name; the text then stays empty. For
    // "(recordbuffer A x)" it is "x".
    if (cursor != nullptr)
        call.text = skipspace(cursor);
    return call;
}

} // namespace builtins
