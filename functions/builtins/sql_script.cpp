/*
 * Cuts a script into statements and brings a single statement into the form the database gets. The
 * splitter walks the text line by line, gathers lines in a buffer, and hands the buffer on at each
 * separator line and once more after the last line. Splitting and single statements share one
 * trimming helper.
 */
#include "functions/builtins/sql_script.h"

namespace builtins {

namespace {

// Bytes from 0x80 up are not blank, whether char is signed (negative) or unsigned (above 32).
bool IsBlankLike(char c) {
    return c >= 1 && c <= 32;
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r' || c == '\f' || c == '\x1a';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlankLike(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankLike(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether the line separates statements: its first non-blank characters are "go".
bool IsSeparatorLine(std::string_view line) {
    while (!line.empty() && IsBlankLike(line.front()))
        line.remove_prefix(1);
    // Setting bit 0x20 folds the case: 'G' is 0x47 and becomes 0x67, 'g'.
    return line.size() >= 2 && (line[0] | 0x20) == 'g' && (line[1] | 0x20) == 'o';
}

void Keep(std::vector<std::string>& statements, const std::string& statement) {
    const std::string_view text = Trimmed(statement);
    if (!text.empty())
        statements.emplace_back(text);
}

} // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
    if (const std::size_t nul = script.find('\0'); nul != std::string_view::npos)
        script = script.substr(0, nul);
    std::vector<std::string> statements;
    std::string statement;
    while (!script.empty()) {
        std::size_t end = 0;
        while (end < script.size() && !IsLineEnd(script[end]))
            ++end;
        const std::string_view line = script.substr(0, end);
        // Each end character closes a line by itself, so "a", CR, LF, "b" gives three lines and
        // the statement "a", an empty line, "b".
        script.remove_prefix(end < script.size() ? end + 1 : end);
        if (IsSeparatorLine(line)) {
            Keep(statements, statement);
            statement.clear();
            continue;
        }
        statement.append(line);
        statement += '\n';
    }
    Keep(statements, statement);
    return statements;
}

std::string StatementText(std::string_view statement) {
    std::string_view text = Trimmed(statement);
    // The size test keeps a lone quote from counting as both ends of a pair.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

} // namespace builtins
