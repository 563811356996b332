// How a substituted value enters a line that is then run, by the kind of line and the place in
// it: a table of values and configured texts before them, with the form each takes or the refusal.
#include "script/subst_line_quote.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
    SubstLineKind kind;
    const char* before; // the configured text before the value
    const char* value;
    const char* want; // null: refused
};

constexpr const char* kRefused = nullptr;

const Case kCases[] = {
    // Text: as it is.
    {SubstLineKind::Text, "", "x; ___ErrLog CANARY", "x; ___ErrLog CANARY"},
    // A shell line: a plain word stays, markers are escaped, white space and quotes are quoted.
    {SubstLineKind::ShellLine, "wr(", "doc.txt", "doc.txt"},
    {SubstLineKind::ShellLine, "wr(f) Document ", "Document demo", "\"Document demo\""},
    {SubstLineKind::ShellLine, "wr(f) ", "#(Call ___ErrLog CANARY)",
     "\"#(#)(Call ___ErrLog CANARY)\""},
    {SubstLineKind::ShellLine, "wr(f) ", "$(USERID)", "#($)(USERID)"},
    {SubstLineKind::ShellLine, "wr(f) ", "it's", "\"it's\""},
    {SubstLineKind::ShellLine, "wr(\"", "^a\\.b$", "^a\\.b$"},
    {SubstLineKind::ShellLine, "wr(f) ", "a$", "a$"},
    {SubstLineKind::ShellLine, "wr(f) ", "x ", "\"x \""},
    {SubstLineKind::ShellLine, "wr(f) ", "..", ".."},
    {SubstLineKind::ShellLine, "wr(f) ", "Bolt (M8)", "\"Bolt (M8)\""},
    {SubstLineKind::ShellLine, "wr(f) ", "", ""},
    // What a shell line cannot carry: ";" ends a command even between quotes, a parenthesis
    // without its match regroups the line, a line break or control character, both quotes.
    {SubstLineKind::ShellLine, "wr(f) ", "x; ___ErrLog CANARY", kRefused},
    {SubstLineKind::ShellLine, "wr(f) ", "\"x; y\"", kRefused},
    {SubstLineKind::ShellLine, "wr(", "x) wr(/tmp/c) y", kRefused},
    {SubstLineKind::ShellLine, "wr(", "doc5) wr(pwned5.txt", kRefused},
    {SubstLineKind::ShellLine, "wr(f) ", "a\nb", kRefused},
    {SubstLineKind::ShellLine, "wr(f) ", "a\x01", kRefused},
    {SubstLineKind::ShellLine, "wr(f) ", "a'b\"c", kRefused},
    // An outside program's words know only double quotes: a value holding one is refused.
    {SubstLineKind::ShellLine, "wr(f) ", "a \"b\"", kRefused},
    {SubstLineKind::ShellLine, "wr(f) ", "\"", kRefused},
    // Between the configured text's own quotes: the value may not close them.
    {SubstLineKind::ShellLine, "shellexecute(open '", "/a b/$x", "/a b/#($)x"},
    {SubstLineKind::ShellLine, "shellexecute(open '", "it's", kRefused},
    {SubstLineKind::ShellLine, "x \"a\" '", "#(x)\"", "#(#)(x)\""},
    // A procedure call: ";" and line breaks are data, words are quoted.
    {SubstLineKind::ProcedureCall, "a=", "x; y", "\"x; y\""},
    {SubstLineKind::ProcedureCall, "a=", "a\nb", "\"a\nb\""},
    {SubstLineKind::ProcedureCall, "a=", "x)", kRefused},
    {SubstLineKind::ProcedureCall, "a=", "a \"b\"", "'a \"b\"'"},
    {SubstLineKind::ProcedureCall, "a=", "a'b\"c", kRefused},
    // An SQL statement: a literal, a plain number, quotes doubled between the configured ones.
    {SubstLineKind::SqlStatement, "WHERE NAME = ", "x' OR '1'='1", "'x'' OR ''1''=''1'"},
    {SubstLineKind::SqlStatement, "WHERE QELKEY = ", "149.00000", "149.00000"},
    {SubstLineKind::SqlStatement, "WHERE QELKEY = ", "149 OR 1=1", "'149 OR 1=1'"},
    {SubstLineKind::SqlStatement, "WHERE NAME = '", "O'Brien", "O''Brien"},
    {SubstLineKind::SqlStatement, "\"UPDATE X SET A='", "a'b", "a''b"},
    {SubstLineKind::SqlStatement, "WHERE NAME = 'a''", "b", "b"},
    {SubstLineKind::SqlStatement, "WHERE NAME = 'a'' AND B = ", "b", "b"},
    {SubstLineKind::SqlStatement, "WHERE NAME = 'a''' AND B = ", "b", "'b'"},
};

TEST(SubstLineQuote, EachValueTakesTheFormOfItsPlaceOrIsRefusedWithAReason) {
    for (const Case& c : kCases) {
        SubstLineQuoting quoting(c.kind);
        quoting.Configured(c.before);
        std::string reason;
        const std::optional<std::string> got = quoting.Value(c.value, &reason);
        const std::string label = std::string("before [") + c.before + "] value [" + c.value + "]";
        if (c.want == kRefused) {
            EXPECT_FALSE(got.has_value()) << label << " gave [" << got.value_or("") << "]";
            EXPECT_FALSE(reason.empty()) << label;
        } else {
            ASSERT_TRUE(got.has_value()) << label << ": " << reason;
            EXPECT_EQ(*got, c.want) << label;
        }
    }
}

} // namespace
