#pragma once
// The argument of "___LinkElement" read into its parts: the word that names the other record, the
// relationship id of a word "ID=...", and the name/value pairs that become the link's options.
// Words end at white space outside quotes and brackets; each word of more than one character goes
// once through the caller's substitution. Pure apart from the substitution; any thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jobs {

struct LinkElementArgs {
    // The first word, unquoted and substituted.
    std::string record;
    // The text after "ID=" (any case) of the second word, blanks at both ends removed, substituted.
    std::optional<std::string> id;
    // The pairs in the order of their names' first appearance, names not empty; a later pair of
    // a name (case ignored) gave its value to the earlier one.
    std::vector<std::pair<std::string, std::string>> options;
};

using WordSubstitution = std::function<std::string(const std::string& word)>;

// The parts of the argument; none for a null or blank argument. The words after the first (and
// after the id) are pairs NAME=value or NAME;value, where the value may follow after blanks, or
// one quoted word split at its first "=" or ";" with the value unquoted; a word without "=" or ";"
// is a name with an empty value. Their names and values are substituted apart, except when that
// rest holds no quote and no "=" at all: then the whole rest is substituted once and read as
// pairs as it stands.
std::optional<LinkElementArgs> ParseLinkElementArgs(const char* argument,
                                                    const WordSubstitution& substitute);

// A first word "QELKEY=<key>" (blanks allowed before the "=") as a key of the element table: the
// key without blanks and with a decimal comma as a point when it is one plain decimal number.
struct KeyWord {
    enum class Kind {
        kNone,    // the word is no key word: it names a named record
        kNumber,  // number holds the key
        kInvalid, // the value is no single number
    };
    Kind kind = Kind::kNone;
    std::string number;
};
KeyWord ReadKeyWord(const std::string& word);

} // namespace jobs
