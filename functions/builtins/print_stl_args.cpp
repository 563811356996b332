/*
 * Decides by the first word which of three forms the text has: a list keyword with a level, an
 * "-order:" field, or plain words for "___Print". The keyword test looks behind an opening quote,
 * while the words themselves are split off a writable copy that still has it. Whatever is not used
 * here is handed on in rest.
 */
#include "functions/builtins/print_stl_args.h"

#include "base/number_text.h"
#include "base/text_scan.h"

#include <cctype>
#include <strings.h>

namespace builtins {

namespace {

constexpr char kStructure[] = "__STRUSTL__";
constexpr char kSummed[] = "__SUMSTL__";
constexpr char kOrder[] = "-order:";

bool StartsWith(const char* text, const char* keyword) {
    return strncasecmp(text, keyword, std::char_traits<char>::length(keyword)) == 0;
}

std::string Trimmed(const char* text) {
    std::string copy = text != nullptr ? text : "";
    // Trimming works in the string's own buffer and leaves its size as it was; the resize below
    // brings it down to the new end.
    trim(copy.data(), copy.c_str());
    copy.resize(std::char_traits<char>::length(copy.c_str()));
    return copy;
}

} // namespace

PrintStlArgs ParsePrintStlArgs(const char* text) {
    PrintStlArgs args;
    if (empty(text)) {
        args.result = -1;
        return args;
    }
    const char* cursor = skipspace(text);
    const char* look = *cursor == '"' || *cursor == '\'' ? cursor + 1 : cursor;
    if (empty(look)) {
        args.result = -1;
        return args;
    }
    // The words are taken off a copy of the text from the cursor.
    std::string words = cursor;
    char* next = words.data();
    const bool structure = StartsWith(look, kStructure);
    if (structure || StartsWith(look, kSummed)) {
        args.mode = structure ? 1 : 2;
        // Drops the whole first word, including characters behind the keyword, so that the next
        // one is the level.
        getnextarg(&next);
        const char* level = getnextarg(&next);
        if (empty(level)) {
            args.result = 2;
            return args;
        }
        args.levelWord = Trimmed(level);
        args.rest = next != nullptr ? next : "";
        return args;
    }
    if (std::isdigit(static_cast<unsigned char>(*look))) {
        args.result = 3;
        return args;
    }
    const std::size_t orderLength = std::char_traits<char>::length(kOrder);
    // Without a letter behind the colon the text is no order option and goes on unchanged as rest.
    if (StartsWith(look, kOrder) && std::isalpha(static_cast<unsigned char>(look[orderLength]))) {
        const char* word = getnextarg(&next);
        // Keeps the step over "-order:" inside the word; a shorter word gives an empty field,
        // which later sorts by X_POSITION.
        const bool whole = word != nullptr && std::char_traits<char>::length(word) >= orderLength;
        args.orderField = Trimmed(whole ? word + orderLength : "");
        args.rest = next != nullptr ? next : "";
        return args;
    }
    args.rest = cursor;
    return args;
}

int StlLevel(const std::string& text) {
    return bounded_atoi(Trimmed(text.c_str()).c_str());
}

} // namespace builtins
