#pragma once
// The one place that decides how a substituted value enters a line that is then run: it follows
// the quotes of the configured text as the line is made and gives each inserted value as data of
// the line's syntax at that place, or refuses it with a reason when the syntax cannot carry it.
// Plain object without shared state; belongs to the substitution that makes one line.

#include "interfaces/subst_line_kind.h"

#include <optional>
#include <string>
#include <string_view>

class SubstLineQuoting {
public:
    explicit SubstLineQuoting(SubstLineKind kind) : m_kind(kind) {}

    // Follows configured text appended to the line (its quotes open and close data).
    void Configured(std::string_view text);

    // The value as it is to stand in the line at the current place; none, with the reason in
    // *reason, when the line's syntax has no form that carries it.
    //  - Text: the value itself.
    //  - ShellLine: a line break or other control character, a ";" (which ends a command even
    //    between quotes) and a "(" or ")" without its match are refused; a "$", "#" or "@" that
    //    starts a reference or call in the value is written as the escape "#($)", "#(#)" or
    //    "#(@)" (a function the line calls substitutes its argument again); a value that holds
    //    white space or a single quote is put in double quotes, one that holds a double quote is
    //    refused (an outside program's words know no other quote); between the configured
    //    text's own quotes a value holding that quote is refused.
    //  - ProcedureCall: as a shell line, but ";" and control characters are data there, and a
    //    value holding a double quote is put in single quotes (refused when it holds both).
    //  - SqlStatement: between the configured text's single quotes each quote doubled;
    //    elsewhere a decimal number written
    //    plainly (digits, a sign, a point) as it is and anything else as a text literal in single
    //    quotes.
    std::optional<std::string> Value(std::string_view value, std::string* reason) const;

    SubstLineKind kind() const { return m_kind; }

private:
    std::optional<std::string> WordValue(std::string_view value, bool shell,
                                         std::string* reason) const;
    std::optional<std::string> SqlValue(std::string_view value) const;

    const SubstLineKind m_kind;
    // The quote of the configured text that is open at the current place, or 0.
    char m_open = 0;
};
