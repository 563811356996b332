/*
 * Splits the text in one pass from left to right: a word is tried as an option first, else it
 * fills the input name, then the output name, then the list of unknown words. Options therefore
 * count behind the names too, until an inline text ends the pass.
 */
#include "functions/builtins/prepare_args.h"

#include <cstring>

namespace builtins {

namespace {

constexpr const char* kSeparators = " \t;\r\n";

const char* SkipSeparators(const char* p) {
    return p + std::strspn(p, kSeparators);
}

} // namespace

PrepareArgs ParsePrepareArgs(const char* text) {
    PrepareArgs args;
    const char* p = text != nullptr ? text : "";
    for (p = SkipSeparators(p); *p != '\0'; p = SkipSeparators(p)) {
        const std::size_t length = std::strcspn(p, kSeparators);
        std::string word(p, length);
        p += length;
        if (word.starts_with("-a")) {
            args.append = true;
        } else if (word.starts_with("-c")) {
            args.convert = true;
        } else if (word.starts_with("-b") && word.size() > 2) {
            // An option of other versions: ignored.
        } else if (args.input.empty()) {
            args.input = std::move(word);
        } else if (args.output.empty()) {
            args.output = std::move(word);
            // Looked at before the next word is split off, so the inline text keeps its
            // separators: "- out.txt a; b" gives "a; b".
            const char* rest = SkipSeparators(p);
            if (args.input == "-" && *rest != '\0') {
                args.inlineText = rest;
                break;
            }
        } else {
            args.unknown.push_back(std::move(word));
        }
    }
    return args;
}

} // namespace builtins
