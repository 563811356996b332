#include "functions/shell/shell_line.h"

#include "base/text_scan.h"

#include <cstring>

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

ShellLineCommands::ShellLineCommands(char* line)
    : m_line(line), m_length(line != nullptr ? std::strlen(line) : 0) {
    // The ")" that matches each "(" (a stack of open positions; 0 marks no match), then one walk
    // that steps over matched groups and keeps the ";" it meets outside them.
    std::vector<std::size_t> closeOf(m_length, 0);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < m_length; ++i) {
        if (m_line[i] == '(') {
            open.push_back(i);
        } else if (m_line[i] == ')' && !open.empty()) {
            closeOf[open.back()] = i;
            open.pop_back();
        }
    }
    for (std::size_t i = 0; i < m_length; ++i) {
        if (m_line[i] == '(' && closeOf[i] != 0)
            i = closeOf[i];
        else if (m_line[i] == ';')
            m_separators.push_back(i);
    }
}

char* ShellLineCommands::Next() {
    while (m_position < m_length && (m_line[m_position] == ';' || IsWhiteSpace(m_line[m_position])))
        ++m_position;
    if (m_position >= m_length)
        return nullptr;
    char* command = m_line + m_position;
    while (m_nextSeparator < m_separators.size() && m_separators[m_nextSeparator] < m_position)
        ++m_nextSeparator;
    if (m_nextSeparator < m_separators.size()) {
        m_position = m_separators[m_nextSeparator];
        m_line[m_position++] = '\0';
    } else {
        m_position = m_length;
    }
    return command;
}

std::size_t shell_word_length(const char* command) {
    std::size_t length = 0;
    while (command[length] != '\0' && command[length] != '(' && command[length] != ';' &&
           !IsWhiteSpace(command[length]))
        ++length;
    return length;
}

ShellCallParts shell_splitcall(char* command, std::size_t wordLength) {
    char* next = command + wordLength;
    while (IsWhiteSpace(*next))
        ++next;
    if (*next != '(')
        return {next, nullptr};
    char* close = find_closing(next, '(', ')');
    if (close == nullptr)
        return {next + 1, nullptr};
    *close = '\0';
    return {next + 1, close + 1};
}
