// The argument readers of the table and relation loops.
#include "functions/builtins/loop_args.h"

#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int kNoContext = -2;
constexpr int kUnknownSyntax = -3;

// Compares three characters only, so "db=" alone and "DB=ORD" both match and the folder begins at
// word + 3.
bool IsFolderWord(const char* word) {
    return strncasecmp(word, "db=", 3) == 0;
}

// The words "-v..." and "-r..." (lower case) that the table loop passes over.
bool IsSkippedWord(const char* word) {
    // Only the prefix counts and case matters: "-v1" is passed over, while "-V1" is taken as an
    // ordinary word.
    return std::strncmp(word, "-v", 2) == 0 || std::strncmp(word, "-r", 2) == 0;
}

// A std::string must not be built from a null pointer, so a null cursor becomes empty text.
std::string Rest(const char* cursor) {
    return cursor != nullptr ? cursor : "";
}

} // namespace

int ForTable_ParseArgs(const char* argument, const char* contextFolder,
                       const builtins::WordSubstitution& substitute, builtins::LoopArguments& out) {
    out = {};
    // getnextarg needs a writable cursor, so the words are cut from a private copy and the
    // caller's argument stays as it was.
    std::string line = argument != nullptr ? argument : "";
    char* cursor = skipspace(line.data());
    if (*cursor == '\0')
        return 0;
    bool folderRead = false;
    // "-v1 db=ORD -r2 Fn a b" skips -v1, takes ORD as the folder, skips -r2, takes Fn as the
    // function and keeps "a b" as the rest.
    for (const char* word; (word = getnextarg(&cursor)) != nullptr;) {
        if (IsSkippedWord(word))
            continue;
        // The scan stops at the function name, so "-v" or "-r" words after it stay in the rest.
        if (folderRead) {
            out.function = substitute(word);
            out.rest = Rest(cursor);
            break;
        }
        if (!IsFolderWord(word))
            return kUnknownSyntax;
        if (word[3] != '\0')
            out.folder = substitute(word + 3);
        else if (contextFolder != nullptr)
            out.folder = contextFolder;
        else
            return kNoContext;
        folderRead = true;
    }
    return 0;
}

int ForRela_ParseArgs(const char* argument, const builtins::WordSubstitution& substitute,
                      builtins::LoopArguments& out,
                      const builtins::WordSubstitution* substituteCriterion) {
    out = {};
    std::string line = argument != nullptr ? argument : "";
    char* cursor = skipspace(line.data());
    // A blank line leaves word null and ends in -3 here, whereas the table loop accepts it with 0.
    const char* word = *cursor != '\0' ? getnextarg(&cursor) : nullptr;
    if (word == nullptr || !IsFolderWord(word))
        return kUnknownSyntax;
    // "db=" alone is no error here: the folder stays empty for the caller to fill in.
    if (word[3] != '\0')
        out.folder = substitute(word + 3);
    if ((word = getnextarg(&cursor)) == nullptr)
        return 0;
    out.criterion =
        substituteCriterion != nullptr ? (*substituteCriterion)(word) : substitute(word);
    if ((word = getnextarg(&cursor)) == nullptr)
        return 0;
    out.function = substitute(word);
    out.rest = Rest(cursor);
    return 0;
}
