// The argument readers of "___Selection".
#include "functions/builtins/selection_args.h"

#include "base/text_scan.h"

#include <cctype>
#include <cstddef>
#include <strings.h>
#include <utility>

namespace builtins {

namespace {

// Turns the words of a selection command into enum values and text. A SelectionWords reader copies
// the line and hands out one word per call of Next, moving a cursor through its copy. The Find
// functions match a word by prefix against constant tables, where the first matching row wins.
// ReadEnumStructWords drains the same reader, so the words in front, such as action and name, have
// to be taken first.
struct ActionRow {
    const char* word;
    std::size_t length;
    SelectionAction action;
};
// Row order matters: matching is by prefix and the first hit wins, so "EnumStruct" has to stand
// before "Enum", with which it also begins. "Create" and "Creator" both match the row "Crea".
constexpr ActionRow kActions[] = {
    {"Crea", 4, SelectionAction::Create},
    {"Add", 3, SelectionAction::Add},
    {"Remove", 6, SelectionAction::Remove},
    {"Destroy", 7, SelectionAction::Destroy},
    {"EnumStruct", 10, SelectionAction::EnumStruct},
    {"Enum", 4, SelectionAction::Enum},
};

struct SourceRow {
    const char* word;
    std::size_t length;
    SelectionSource source;
};
constexpr SourceRow kSources[] = {
    {"mark", 4, SelectionSource::Mark},  {"__MARK__", 8, SelectionSource::Mark},
    {"sele", 4, SelectionSource::Named}, {"filt", 4, SelectionSource::Shown},
    {"all", 3, SelectionSource::All},
};

// Folds case and makes a backslash a slash.
int Fold(char c) {
    return c == '\\' ? '/' : std::tolower(static_cast<unsigned char>(c));
}

// Whether the word's first length characters equal the row word's (the word ending earlier
// differs).
bool MatchesAction(const std::string& word, const char* row, std::size_t length) {
    if (word.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (Fold(word[i]) != Fold(row[i]))
            return false;
    return true;
}

// The comparison ends at the terminator of a shorter word, so "sel" does not match "sele" while
// "selection" does.
bool StartsWith(const std::string& word, const char* prefix, std::size_t length) {
    return strncasecmp(word.c_str(), prefix, length) == 0;
}

// The function a keyword word names: the text after its first "=", else the whole word.
std::string KeywordValue(const std::string& word) {
    const std::size_t equals = word.find('=');
    return equals != std::string::npos ? word.substr(equals + 1) : word;
}

} // namespace

SelectionAction FindSelectionAction(const std::string& word) {
    for (const ActionRow& row : kActions)
        if (MatchesAction(word, row.word, row.length))
            return row.action;
    return SelectionAction::None;
}

SelectionSource FindSelectionSource(const std::string& word) {
    if (word.empty())
        return SelectionSource::Record;
    for (const SourceRow& row : kSources)
        if (StartsWith(word, row.word, row.length))
            return row.source;
    return SelectionSource::Other;
}

bool IsMarkName(const std::string& name) {
    return StartsWith(name, "__MARK__", 8);
}

// m_cursor points into m_line, so m_line has to stay declared before it, and a copied reader would
// point into the other's text.
SelectionWords::SelectionWords(const char* line, WordSubstitution substitute)
    : m_line(line != nullptr ? skipspace(line) : ""), m_cursor(m_line.data()),
      m_substitute(std::move(substitute)) {}

std::optional<std::string> SelectionWords::Next() {
    const char* word = m_ended ? nullptr : getnextarg(&m_cursor);
    if (word == nullptr || *word == '\0') {
        m_ended = true;
        return std::nullopt;
    }
    if (word[1] == '\0')
        return std::string(word);
    return m_substitute(word);
}

const char* SelectionWords::Rest() const {
    if (m_ended)
        return nullptr;
    return m_cursor != nullptr ? m_cursor : "";
}

EnumStructWords ReadEnumStructWords(SelectionWords& words) {
    EnumStructWords read;
    bool functionRead = false;
    while (const std::optional<std::string> word = words.Next()) {
        if (StartsWith(*word, "Pre", 3))
            read.pre = KeywordValue(*word);
        else if (StartsWith(*word, "Down", 4))
            read.down = KeywordValue(*word);
        else if (StartsWith(*word, "Post", 4))
            read.post = KeywordValue(*word);
        else if (!functionRead) {
            read.function = *word;
            // A flag decides, not an empty function text: a word substituted to nothing still
            // takes the function's place, and the next one becomes an argument. If substitution
            // changes nothing, "Pre=a calc x y" gives pre "a", function "calc" and arguments "x y
            // ".
            functionRead = true;
        } else {
            read.arguments += *word + " ";
        }
    }
    return read;
}

} // namespace builtins
