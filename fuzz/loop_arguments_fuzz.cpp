// The argument readers of the loops and of "___Selection" over any text: the table loop's and the
// relation loops' lines, the words of "___Selection" with its action and source matching and the
// words of a structure walk. No database. Each reader keeps its promises: the substituted parts
// are the ones substituted (a marking substitution shows them), the parts come from the text,
// the keyword words never name the walked function, and the rest keeps no leading blank.
#include "base/text_scan.h"
#include "functions/builtins/loop_args.h"
#include "functions/builtins/selection_args.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

// Marks what it substitutes, so that a part shows whether it went through the substitution.
std::string Marked(const char* word) {
    return std::string("<") + word + ">";
}

bool IsMarked(const std::string& part) {
    return part.size() >= 2 && part.front() == '<' && part.back() == '>';
}

bool StartsBlank(const std::string& text) {
    return !text.empty() && std::isspace(static_cast<unsigned char>(text[0]));
}

void CheckForTable(const char* text, std::size_t length) {
    for (const char* contextFolder : {static_cast<const char*>(nullptr), "CALLER"}) {
        builtins::LoopArguments args;
        const int read = ForTable_ParseArgs(text, contextFolder, Marked, args);
        Require(read == 0 || read == -2 || read == -3);
        Require(read != -2 || contextFolder == nullptr);
        if (read != 0)
            continue;
        Require(args.folder.empty() || IsMarked(args.folder) || args.folder == "CALLER");
        Require(args.function.empty() || IsMarked(args.function));
        Require(args.criterion.empty());
        Require(!StartsBlank(args.rest) && args.rest.size() < length + 1);
        Require(args.rest.empty() || !args.function.empty());
    }
}

void CheckForRela(const char* text, std::size_t length) {
    builtins::LoopArguments args;
    const int read = ForRela_ParseArgs(text, Marked, args);
    Require(read == 0 || read == -3);
    // Accepted only when the first word names the folder.
    std::string copy = text;
    char* cursor = copy.data();
    const char* first = getnextarg(&cursor);
    Require(read != 0 || (first != nullptr && strncasecmp(first, "db=", 3) == 0));
    for (const std::string* part : {&args.folder, &args.criterion, &args.function})
        Require(part->empty() || IsMarked(*part));
    Require(!StartsBlank(args.rest) && args.rest.size() < length + 1);
}

bool IsKeywordWord(const std::string& word) {
    return strncasecmp(word.c_str(), "Pre", 3) == 0 || strncasecmp(word.c_str(), "Down", 4) == 0 ||
           strncasecmp(word.c_str(), "Post", 4) == 0;
}

void CheckSelectionWords(const char* text, std::size_t length) {
    // Identity substitution: every word is a piece of the text.
    builtins::SelectionWords words(text, [](const char* word) { return std::string(word); });
    std::size_t read = 0;
    while (const std::optional<std::string> word = words.Next()) {
        Require(!word->empty() && word->size() <= length);
        read += word->size();
        Require(read <= length);
        const builtins::SelectionAction action = builtins::FindSelectionAction(*word);
        Require(action == builtins::SelectionAction::None || word->size() >= 3);
        if (action == builtins::SelectionAction::EnumStruct)
            Require(word->size() >= 10);
        builtins::FindSelectionSource(*word);
        Require(!builtins::IsMarkName(*word) || word->size() >= 8);
    }
    Require(words.Rest() == nullptr);
    Require(builtins::FindSelectionSource("") == builtins::SelectionSource::Record);

    // A walk's words, substituted with marks when longer than one character.
    builtins::SelectionWords walk(text, Marked);
    const builtins::EnumStructWords parts = builtins::ReadEnumStructWords(walk);
    Require(parts.function.empty() || !IsKeywordWord(parts.function));
    Require(parts.arguments.empty() || parts.arguments.back() == ' ');
    Require(parts.function.size() <= length + 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The argument is a NUL-terminated text: it ends at the first NUL.
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const char* text = argument.c_str();
    const std::size_t length = std::strlen(text);
    CheckForTable(text, length);
    CheckForRela(text, length);
    CheckSelectionWords(text, length);
    return 0;
}
