#pragma once
// The words of an argument line of the export functions, read one at a time as the shell reads
// arguments (quotes and parentheses keep a word together), and the upper-case form of a name.

#include <string>
#include <vector>

namespace exchange {

class LineWords {
public:
    explicit LineWords(const std::string& line);

    // The next word, unquoted; empty when none is left.
    std::string Next();
    // The line behind the words read, without its leading white space; empty when none is left.
    std::string Rest() const;

private:
    std::vector<char> m_text;
    char* m_cursor;
};

// The text in upper case (ANSI letters).
std::string UpperText(std::string text);

} // namespace exchange
