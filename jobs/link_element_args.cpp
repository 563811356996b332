/*
 * Splits one argument text into a record word, an optional relationship id and a list of
 * name/value pairs. ParseLinkElementArgs takes the words from the front in that order and leaves
 * the remainder to ReadPairs, which stores its findings through AddPair. The scanning functions
 * get pointers into local string copies, so the caller's argument stays unchanged. ReadKeyWord is
 * a separate second step, applied to the finished record word.
 */
#include "jobs/link_element_args.h"

#include "base/lookup_key.h"
#include "base/text_scan.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace jobs {

namespace {

// Zero and negative values are excluded, so bytes above 127 count as text even where char is
// signed.
bool IsBlank(char c) {
    return c > 0 && c <= ' ';
}

std::string Trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
    // For a text of blanks only, first is the end and last the beginning; the comparison keeps
    // that reversed range out of the string constructor.
    return first < last ? std::string(first, last) : std::string();
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// The parameter is a copy because unquote is given a writable buffer; the result becomes a string
// of its own before that buffer goes.
std::string Unquoted(std::string text) {
    return unquote(text.data());
}

// A word of one character is taken as it is.
std::string SubstitutedWord(const std::string& word, const WordSubstitution& substitute) {
    return word.size() > 1 ? substitute(word) : word;
}

void AddPair(LinkElementArgs& args, std::string name, std::string value) {
    name = Trimmed(name);
    if (name.empty())
        return;
    for (auto& [known, knownValue] : args.options) {
        // "Mode=1" followed by "MODE=2" leaves one option, spelled "Mode", with the value 2 and in
        // its first place.
        if (strcasecmp(known.c_str(), name.c_str()) == 0) {
            knownValue = std::move(value);
            return;
        }
    }
    args.options.emplace_back(std::move(name), std::move(value));
}

// Reads the pairs of the rest; their names and values are substituted when substituteParts is
// set.
void ReadPairs(LinkElementArgs& args, std::string rest, bool substituteParts,
               const WordSubstitution& substitute) {
    const auto part = [&](const std::string& text) {
        return substituteParts ? SubstitutedWord(text, substitute) : text;
    };
    char* cursor = rest.data();
    while (char* raw = getnextVarg(&cursor)) {
        const std::string word = raw;
        if (word.empty())
            continue;
        if (IsQuote(word.front())) {
            const std::string inner = Unquoted(word);
            // Only the first separator splits, so the quoted word "A=b;c" gives the name A and the
            // value b;c.
            const size_t separator = inner.find_first_of("=;");
            if (separator == std::string::npos)
                AddPair(args, part(inner), std::string());
            else
                AddPair(args, part(inner.substr(0, separator)),
                        part(Unquoted(inner.substr(separator + 1))));
            continue;
        }
        const size_t separator = word.find_first_of("=;");
        if (separator == std::string::npos) {
            AddPair(args, part(word), std::string());
            continue;
        }
        std::string value = word.substr(separator + 1);
        // "NAME= value": the value is the next word.
        if (value.empty()) {
            // The same cursor is moved on, so the word taken as a value is not read again as a
            // pair. At the end of the text the value stays empty.
            if (char* next = getnextarg(&cursor))
                value = next;
        } else {
            value = Unquoted(value);
        }
        AddPair(args, part(word.substr(0, separator)), part(value));
    }
}

} // namespace

std::optional<LinkElementArgs> ParseLinkElementArgs(const char* argument,
                                                    const WordSubstitution& substitute) {
    if (empty(argument))
        return std::nullopt;
    std::string text = argument;
    char* cursor = text.data();
    LinkElementArgs args;
    args.record = SubstitutedWord(getnextarg(&cursor), substitute);
    std::string rest = cursor != nullptr ? cursor : "";

    // A second word "ID=..." gives the relationship id; any other word begins the pairs.
    std::string peek = rest;
    char* afterId = peek.data();
    const char* second = getnextarg(&afterId);
    if (second != nullptr && strncasecmp(second, "ID=", 3) == 0) {
        // Trimmed again after the substitution, whose result may bring blanks of its own. The id
        // counts as given even when this leaves it empty.
        args.id = Trimmed(SubstitutedWord(Trimmed(second + 3), substitute));
        rest = afterId != nullptr ? afterId : "";
    }

    if (empty(rest.c_str()))
        return args;
    // A ";" does not count here, so "A;B" is still substituted as a whole. A single word that
    // substitutes to "A=1 B=2" becomes two options, and ReadPairs is told not to substitute those
    // parts a second time.
    const bool plain = rest.find_first_of("=\"'") == std::string::npos;
    if (plain)
        rest = SubstitutedWord(Trimmed(rest), substitute);
    ReadPairs(args, rest, !plain, substitute);
    return args;
}

KeyWord ReadKeyWord(const std::string& word) {
    KeyWord key;
    if (word.rfind("QELKEY", 0) != 0)
        return key;
    size_t at = 6;
    while (at < word.size() && (word[at] == ' ' || word[at] == '\t'))
        ++at;
    // A longer name such as "QELKEYS" stops here and stays an ordinary record name.
    if (at >= word.size() || word[at] != '=')
        return key;
    // "QELKEY = 12" hands " 12" on and gives kNumber with "12". A failed normalisation gives
    // kInvalid rather than kNone, so the word is not mistaken for a record name.
    const std::optional<std::string> number = base::NormaliseLookupKey(word.substr(at + 1));
    key.kind = number ? KeyWord::Kind::kNumber : KeyWord::Kind::kInvalid;
    key.number = number.value_or(std::string());
    return key;
}

} // namespace jobs
