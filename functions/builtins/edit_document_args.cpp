#include "functions/builtins/edit_document_args.h"

#include "base/number_text.h"
#include "base/text_scan.h"

#include <strings.h>

namespace builtins {

namespace {

constexpr char kCheckWord[] = "-chk=";
constexpr std::size_t kCheckWordLength = sizeof kCheckWord - 1;
constexpr int kHighestDocumentPiece = 5;

bool IsCheckWord(const char* word) {
    return strncasecmp(word, kCheckWord, kCheckWordLength) == 0;
}

// The piece of the text at *cursor up to the next ';' with its leading white space skipped; the
// cursor moves behind that ';', or to the end when there is none.
std::string NextPiece(const char** cursor) {
    const char* start = skipspace(*cursor);
    const char* end = start;
    while (*end != '\0' && *end != ';')
        ++end;
    *cursor = *end == ';' ? end + 1 : end;
    return std::string(start, end);
}

} // namespace

EditDocumentArgs ParseEditDocumentArgs(const char* argument) {
    EditDocumentArgs args;
    const char* p = skipspace(argument != nullptr ? argument : "");
    if (*p >= '0' && *p <= '9') {
        args.number = bounded_atoi(p);
        p = skipspace(skip_arg(p));
    }
    if (IsCheckWord(p)) {
        const char* end = skip_arg(p);
        args.condition = std::string(p + kCheckWordLength, end);
        p = skipspace(end);
    }
    args.command = p;
    return args;
}

XEditDocumentArgs ParseXEditDocumentArgs(const char* argument) {
    XEditDocumentArgs args;
    if (argument == nullptr || *argument == '\0')
        return args;
    args.mode = bounded_atoi(argument);
    const char* cursor = argument;
    while (*cursor != '\0' && *cursor != ';')
        ++cursor;
    if (*cursor == '\0')
        return args;
    ++cursor;
    args.question = NextPiece(&cursor);
    args.startPath = NextPiece(&cursor);
    const char* before = cursor;
    args.documentPiece = NextPiece(&cursor);
    // Only a piece that its ';' ends has a command behind it.
    if (cursor > before && cursor[-1] == ';')
        args.command = cursor;
    return args;
}

bool IsXEditMode(int mode) {
    return mode >= 0 && mode <= 2;
}

DocumentPiece ParseDocumentPiece(const std::string& piece) {
    DocumentPiece result;
    const char* start = skipspace(piece.c_str());
    const char* end = nullptr;
    const int number = bounded_atoi(start, &end);
    if (number >= 0 && number <= kHighestDocumentPiece)
        result.number = number;
    const char* word = skipspace(end);
    const char* wordEnd = skip_arg(word);
    if (wordEnd == word)
        return result;
    if (IsCheckWord(word))
        word += kCheckWordLength;
    result.condition = std::string(word, wordEnd);
    return result;
}

ChosenFile SplitChosenFile(const std::string& path) {
    std::string trimmed = path;
    trim(trimmed.data(), trimmed.c_str());
    trimmed.resize(std::char_traits<char>::length(trimmed.c_str()));
    ChosenFile file;
    const std::size_t separator = trimmed.find_last_of("\\/:");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    file.directory = trimmed.substr(0, nameStart);
    const std::string fileName = trimmed.substr(nameStart);
    const std::size_t dot = fileName.rfind('.');
    file.name = fileName.substr(0, dot);
    if (dot != std::string::npos)
        file.extension = fileName.substr(dot + 1);
    return file;
}

} // namespace builtins
