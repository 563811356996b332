#pragma once
// The grammar of shell command lines: a line holds commands separated by ";" outside parentheses
// (quotes do not protect a ";"; a "(" without its matching ")" is an ordinary character), each
// command begins with its command word, and a function call splits into argument and rest. The
// functions scan forward without recursion, so any length and depth of nesting is taken; they
// start nothing and log nothing. Texts are cut in place.

#include <cstddef>
#include <vector>

// The command word is copied into a buffer of this size: a longer word is cut to its size - 1.
inline constexpr std::size_t kShellWordSize = 128;

// The commands of a writable line, handed out in order, each cut in place.
class ShellLineCommands {
public:
    // Finds the separators of the whole line once (a null line has no commands).
    explicit ShellLineCommands(char* line);

    // The next command from its first character that is neither ";" nor white space, ended by a
    // NUL written over its separator; null when no command is left.
    char* Next();

private:
    char* m_line;
    std::size_t m_length;
    std::size_t m_position = 0;            // where the next command is looked for
    std::vector<std::size_t> m_separators; // positions of the ";" that end commands
    std::size_t m_nextSeparator = 0;       // the first separator not yet passed
};

// The length of the command word at the start of the command: the characters up to the first
// white space, "(", ";" or its end.
std::size_t shell_word_length(const char* command);

// Argument and rest of a command that calls a function. rest is null when there is none.
struct ShellCallParts {
    const char* argument;
    const char* rest;
};

// Splits the command, whose word is wordLength characters long: when the next non-blank character
// after the word is "(", the argument is the text after it up to its matching ")" (a NUL is
// written over the ")") and the rest is the text after that ")"; without a matching ")" the
// argument runs to the end of the command and there is no rest. Otherwise the argument is the
// text from the first non-blank character after the word (empty when there is none), no rest.
ShellCallParts shell_splitcall(char* command, std::size_t wordLength);
