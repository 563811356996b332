// The argument readers of the document functions and of the part-structure print over any text:
// "___EditDocument", "___xEditDocument" with its document piece and the chosen file's words,
// "___CheckExtensionFlags" and "___PrintStl" with its level words, and the server notification's
// statement of a name. Nothing is read past the text, and each keeps its promises: the pieces
// come from the text, the numbers stay in their ranges, a chosen file's words hold no separator
// where they should not, and a notification statement stays within its limit.
#include "functions/builtins/check_extension_args.h"
#include "functions/builtins/check_extension_flags_func.h"
#include "functions/builtins/edit_document_args.h"
#include "functions/builtins/print_stl_args.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckEditDocument(const char* text, std::size_t length) {
    const builtins::EditDocumentArgs args = builtins::ParseEditDocumentArgs(text);
    Require(args.number >= 0);
    Require(args.command.size() + (args.condition ? args.condition->size() : 0) <= length);
}

void CheckXEditDocument(const char* text, std::size_t length) {
    const builtins::XEditDocumentArgs args = builtins::ParseXEditDocumentArgs(text);
    for (const std::string* piece : {&args.question, &args.startPath, &args.documentPiece})
        Require(piece->find(';') == std::string::npos);
    Require(args.question.size() + args.startPath.size() + args.documentPiece.size() +
                args.command.size() <=
            length);
    const builtins::DocumentPiece piece = builtins::ParseDocumentPiece(args.documentPiece);
    Require(piece.number >= 0 && piece.number <= 5);
    const builtins::ChosenFile file = builtins::SplitChosenFile(text);
    Require(file.name.find_first_of("\\/:") == std::string::npos);
    Require(file.extension.find_first_of("\\/:.") == std::string::npos);
    Require(file.directory.empty() || std::strchr("\\/:", file.directory.back()) != nullptr);
    Require(file.directory.size() + file.name.size() + file.extension.size() <= length);
}

void CheckPrintStl(const char* text, std::size_t length) {
    const builtins::PrintStlArgs args = builtins::ParsePrintStlArgs(text);
    Require(args.result == 0 || args.result == -1 || args.result == 2 || args.result == 3);
    Require(args.mode >= 0 && args.mode <= 2);
    Require(args.mode != 0 || args.levelWord.empty());
    Require(args.rest.size() <= length);
    builtins::StlLevel(args.levelWord);
    builtins::StlLevel(text);
}

void CheckNotification(const char* text) {
    const std::optional<std::string> statement = builtins::AcmSyncStatement(5, text);
    if (statement)
        Require(statement->size() <= builtins::kAcmSyncStatementLimit && statement->back() == '\'');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The argument is a NUL-terminated text: it ends at the first NUL.
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const char* text = argument.c_str();
    const std::size_t length = std::strlen(text);
    CheckEditDocument(text, length);
    CheckXEditDocument(text, length);
    builtins::ParseCheckExtensionArgs(text);
    CheckPrintStl(text, length);
    CheckNotification(text);
    return 0;
}
