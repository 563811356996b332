// The argument line of "___ChangeField" read into its assignments: options, the single and the
// list form, quotes, ";" and "=" in values, symbol names, and a key written twice.
#include "functions/builtins/change_field_read.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The assignments as "key=value" joined by "|".
std::string Joined(const builtins::ChangeFieldArgument& read) {
    std::string text;
    for (const auto& [key, value] : read.assignments)
        text += (text.empty() ? "" : "|") + key + "=" + value;
    return text;
}

TEST(ChangeFieldRead, FormsOptionsAndSymbols) {
    struct Case {
        const char* line;
        int result;
        std::string unknown;
        const char* assignments;
    };
    const Case kCases[] = {
        // The single form: the value is the rest of the line as written.
        {"NAME=a; B=c", 0, "", "NAME=a; B=c"},
        {"  NAME ;x=y ", 0, "", "NAME=x=y "},
        {"NAME", 0, "", "NAME="},
        {"NAME=say \"hi\" 'there'", 0, "", "NAME=say \"hi\" 'there'"},
        // The list form: each value one word, quotes removed.
        {"-m A=1 B=2", 0, "", "A=1|B=2"},
        {"-m A= B=2", 0, "", "A=B=2"},
        {"-m A=1 a=2", 0, "", "a=2"},
        {"-m A=1 B=2 A=3", 0, "", "B=2|A=3"},
        {"-m A=\"x y\" B;'1;2' C", 0, "", "A=x y|B=1;2|C="},
        {"-m A B=2", 0, "", "A=2"},
        {"'A=x y'", 0, "", "A=x y"},
        {"\"A='x y'\" \"B=it's\"", 0, "", "A=x y|B=it's"},
        {"\"A\" B=1", 0, "", "A=|B=1"},
        // Options.
        {"-s -u A=1", 0, "", "A=1"},
        // The key of the list ends at a blank.
        {"-su A=1", 0, "", "u=1"},
        {"-x -m A=1 -y", 0, "x", "A=1|-y="},
        {"-m", -3, "", ""},
        {"  -m   -s  ", -3, "", ""},
        {"-", -3, std::string(1, '\0'), ""},
        {"", -3, "", ""},
        // Symbols.
        {"Symbol:Mode=1", 0, "", "..Mode=1"},
        {"symbol . Mode=1", 0, "", "..Mode=1"},
        {"SYMBOL. =1", 0, "", "SYMBOL.=1"},
        {"Symbolic=1", 0, "", "Symbolic=1"},
        {"..Direct=1", 0, "", "..Direct=1"},
        {"-m Symbol:A=1 symbol.a=2", 0, "", "..a=2"},
        // Names left empty are not kept.
        {"=5", 0, "", ""},
        {"-m =5 ;6", 0, "", ""},
    };
    for (const Case& c : kCases) {
        const builtins::ChangeFieldArgument read = builtins::ReadChangeFieldArgument(c.line);
        EXPECT_EQ(read.result, c.result) << c.line;
        EXPECT_EQ(read.unknownOptions, c.unknown) << c.line;
        EXPECT_EQ(Joined(read), c.assignments) << c.line;
    }
    EXPECT_EQ(builtins::ReadChangeFieldArgument(nullptr).result, -3);
}

TEST(ChangeFieldRead, SymbolNamesAreCut) {
    const std::string name(300, 'S');
    EXPECT_EQ(builtins::ChangeFieldKey("Symbol:" + name), ".." + name.substr(0, 250));
}

} // namespace
