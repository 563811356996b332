#pragma once
// The argument line of "___Selection" taken apart: its words (split at white space outside quotes
// and parentheses, quotes removed; a one-character word as written, a longer one substituted),
// the action and source words it matches, the special name "__MARK__" and the words of a
// structure walk. Plain functions and a word reader over its own copy of the line; any thread.

#include "functions/builtins/word_substitution.h"

#include <optional>
#include <string>

namespace builtins {

// The actions, in the order a word is matched against them (None: no row matched).
enum class SelectionAction { Create, Add, Remove, Destroy, EnumStruct, Enum, None };
// A word names an action when its first characters (4 "Crea", 3 "Add", 6 "Remove", 7
// "Destroy", 10 "EnumStruct", 4 "Enum") equal the action's, case ignored, a slash and a backslash
// counting as equal; a shorter word names none.
SelectionAction FindSelectionAction(const std::string& word);

// The sources of Add and Remove: the context's record (no word), the context's selection ("mark",
// "__MARK__"), another named selection ("sele"), the records the view shows ("filt"), every
// record ("all"; Remove only), and any other word.
enum class SelectionSource { Record, Mark, Named, Shown, All, Other };
// Matched over the characters given ("mark" 4, "__MARK__" 8, "sele" 4, "filt" 4, "all" 3), case
// ignored.
SelectionSource FindSelectionSource(const std::string& word);

// Whether the name is the special name "__MARK__" (its first 8 characters, case ignored): the
// records selected in the calling view.
bool IsMarkName(const std::string& name);

// The words of a line, one at a time.
class SelectionWords {
public:
    // A copy of the line (null as empty) from its first non-blank character.
    SelectionWords(const char* line, WordSubstitution substitute);
    SelectionWords(const SelectionWords&) = delete;
    SelectionWords& operator=(const SelectionWords&) = delete;
    // The next word, substituted when it is longer than one character; none when the line is
    // over or the word is empty (an empty word ends the line).
    std::optional<std::string> Next();
    // What follows the last word read, as written, from its first non-blank character; "" when
    // nothing follows, null once the line has ended.
    const char* Rest() const;

private:
    std::string m_line;
    char* m_cursor;
    bool m_ended = false;
    WordSubstitution m_substitute;
};

// The words of a structure walk: "Pre=f", "Down=f" and "Post=f" name the functions run before the
// walk, before each element's children and after the walk (any word beginning with "Pre", "Down"
// or "Post", case ignored; its value is the text after its first "=", else the whole word); the
// first other word is the element function, each further one is appended to the arguments with a
// blank after it.
struct EnumStructWords {
    std::string function;
    std::string pre;
    std::string down;
    std::string post;
    std::string arguments;
};
// Reads the remaining words of the reader.
EnumStructWords ReadEnumStructWords(SelectionWords& words);

} // namespace builtins
