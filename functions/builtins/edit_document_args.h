#pragma once
// The arguments of "___EditDocument" and "___xEditDocument" as text, before anything is
// substituted, and the chosen file of "___xEditDocument" split into its three words. Decimal
// numbers beyond the int range count as the nearest int. A word ends at white space outside
// quotes and parentheses. Plain functions.

#include <optional>
#include <string>

namespace builtins {

// "___EditDocument": an optional document number (a first word beginning with a digit), an
// optional word "-chk=" (case ignored) whose rest is the condition, then the command (from its
// first non-blank character; empty for none).
struct EditDocumentArgs {
    int number = 0;
    std::optional<std::string> condition;
    std::string command;
};
EditDocumentArgs ParseEditDocumentArgs(const char* argument);

// "___xEditDocument": the mode (the decimal value at the start; 0 when it has no digits, 1 for
// an empty argument), then after the first ';' the question, the start path and the document
// piece, each up to the next ';' with its leading blanks skipped (an empty piece is an empty
// text and the next one follows it), and the rest behind the third piece's ';' as the command.
struct XEditDocumentArgs {
    int mode = 1;
    std::string question;
    std::string startPath;
    std::string documentPiece;
    std::string command;
};
XEditDocumentArgs ParseXEditDocumentArgs(const char* argument);
bool IsXEditMode(int mode);

// The document piece, substituted: the number at its start (0 when outside 0 to 5) and the word
// after it as the condition, without a leading "-chk=" (case ignored); none without a word.
struct DocumentPiece {
    int number = 0;
    std::optional<std::string> condition;
};
DocumentPiece ParseDocumentPiece(const std::string& piece);

// A chosen file, trimmed of blanks: the directory up to and including its last '\', '/' or ':',
// the name without its extension and the extension after the last dot of the file-name part.
struct ChosenFile {
    std::string directory;
    std::string name;
    std::string extension;
};
ChosenFile SplitChosenFile(const std::string& path);

} // namespace builtins
