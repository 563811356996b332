// The argument readers of the built-in functions on their own: the words and parts they find in
// texts that the function tests do not reach.
#include "functions/builtins/ask_args.h"
#include "functions/builtins/compare_args.h"
#include "functions/builtins/prepare_args.h"
#include "functions/builtins/print_args.h"
#include "functions/builtins/repl_copy_line.h"
#include "functions/builtins/return_string_call.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using builtins::ReturnStringCall;

// Feeds literal texts to the parsers of six built-ins and compares the returned structs member by
// member, with no session, client or database. Two parsers are also followed one step further: the
// ask result is mapped from each button, and the print arguments are turned back into a command
// line. The tests do not depend on one another. The replicator test alone touches state outside
// itself, an environment variable that it sets and removes again.
TEST(BuiltinArguments, CompareSplitsAtTheFirstTwoSemicolons) {
    struct Case {
        const char* text;
        int type;
        const char* text1;
        const char* text2;
    };
    // Text after the second semicolon stays whole: "2;;a;b;c" gives type 2, an empty first text
    // and "a;b;c" as the second. 4294967299 is 2^32 + 3, so cutting it to 32 bits would turn it
    // into type 3; the expected INT_MAX rules that out.
    const Case kCases[] = {
        {"3;a*c;xabcx", 3, "a*c", "xabcx"},
        {"10", 10, "", ""},
        {"1;a", 1, "a", ""},
        {"x;a;b", 0, "a", "b"},
        {"2;;a;b;c", 2, "", "a;b;c"},
        {"", 0, "", ""},
        {" -4 ;a;b", -4, "a", "b"},
        // A type beyond the int range is no small type.
        {"4294967299;a;b", INT_MAX, "a", "b"},
    };
    for (const Case& c : kCases) {
        const builtins::CompareArgs args = builtins::ParseCompareArgs(c.text);
        EXPECT_EQ(args.type, c.type) << c.text;
        EXPECT_EQ(args.text1, c.text1) << c.text;
        EXPECT_EQ(args.text2, c.text2) << c.text;
    }
    // A null text is read like an empty one and gives type 0.
    EXPECT_EQ(builtins::ParseCompareArgs(nullptr).type, 0);
}

TEST(BuiltinArguments, PrepareWords) {
    struct Case {
        const char* text;
        bool append, convert;
        const char* input;
        const char* output;
        std::optional<std::string> inlineText;
        std::vector<std::string> unknown;
    };
    // A "-" in the input's place makes everything after the output word the inline text, with its
    // semicolons and line end kept and the blanks before it dropped. When only separators follow,
    // as in "- out ;\t", there is no inline text at all rather than an empty one. In the output's
    // place "-" is an ordinary word. "-b" is no switch and becomes the input, while "-b8" is
    // passed over.
    const std::vector<Case> kCases = {
        {"in out", false, false, "in", "out", std::nullopt, {}},
        {"-abc -cxyz in\tout", true, true, "in", "out", std::nullopt, {}},
        {"-b in out", false, false, "-b", "in", std::nullopt, {"out"}},
        {"-b8 in;out\r\nmore words", false, false, "in", "out", std::nullopt, {"more", "words"}},
        {"- out  text;with $(X)\n", false, false, "-", "out", "text;with $(X)\n", {}},
        {"- out", false, false, "-", "out", std::nullopt, {}},
        {"- out ;\t", false, false, "-", "out", std::nullopt, {}},
        {"in - text", false, false, "in", "-", std::nullopt, {"text"}},
        {"", false, false, "", "", std::nullopt, {}},
    };
    for (const Case& c : kCases) {
        const builtins::PrepareArgs args = builtins::ParsePrepareArgs(c.text);
        EXPECT_EQ(args.append, c.append) << c.text;
        EXPECT_EQ(args.convert, c.convert) << c.text;
        EXPECT_EQ(args.input, c.input) << c.text;
        EXPECT_EQ(args.output, c.output) << c.text;
        EXPECT_EQ(args.inlineText, c.inlineText) << c.text;
        EXPECT_EQ(args.unknown, c.unknown) << c.text;
    }
}

TEST(BuiltinArguments, AskDigits) {
    struct Case {
        const char* text;
        const char* question;
        bool noIsDefault;
        int cancel, no, yes;
    };
    // The characters after the first semicolon count by position: default, cancel, no, yes.
    // "Q;0102" makes No the default and gives cancel 1, no 0, yes 2. A character that is no digit
    // uses up its position and leaves the preset 0, 0 or 1, so "A;B;0102" reads B, the semicolon,
    // 0 and 1 and never reaches the rest.
    const Case kCases[] = {
        {"Q", "Q", false, 0, 0, 1},     {"Q;", "Q", false, 0, 0, 1},
        {"Q;0", "Q", true, 0, 0, 1},    {"Q;0102", "Q", true, 1, 0, 2},
        {"Q;x1", "Q", false, 1, 0, 1},  {"Q; \t9999", "Q", false, 9, 9, 9},
        {"Q;0a2b", "Q", true, 0, 2, 1}, {"A;B;0102", "A", false, 0, 0, 1},
    };
    for (const Case& c : kCases) {
        const builtins::AskArgs args = builtins::ParseAskArgs(c.text);
        EXPECT_EQ(args.question, c.question) << c.text;
        EXPECT_EQ(args.noIsDefault, c.noIsDefault) << c.text;
        EXPECT_EQ(args.cancelResult, c.cancel) << c.text;
        EXPECT_EQ(args.noResult, c.no) << c.text;
        EXPECT_EQ(args.yesResult, c.yes) << c.text;
        // The button numbers are -1 for cancel, 0 for no and 1 for yes; "Q;0102" therefore maps
        // them to 1, 0 and 2.
        EXPECT_EQ(builtins::AskResult(args, -1), c.cancel) << c.text;
        EXPECT_EQ(builtins::AskResult(args, 0), c.no) << c.text;
        EXPECT_EQ(builtins::AskResult(args, 1), c.yes) << c.text;
    }
}

TEST(BuiltinArguments, PrintKeywords) {
    struct Case {
        const char* text;
        const char* command; // PrintCommandArgument
        const char* fixed;   // the named record buffer, null: no "fixed"
    };
    // In the expected lines keep raises the first number from 1 to 513 and fixed raises it to
    // 8193. The last output keyword wins, so "report preview" ends as preview, and so does the
    // last keep name. A quoted "keep=x" is a name and no keyword.
    const Case kCases[] = {
        {"preview keep=\"a b\" R", "\"R\" 513 1 \"a b\"", nullptr},
        {"preview \"keep=x\" R", "\"keep=x\" 1 1 \"\"", nullptr},
        {"preview keep R", "\"R\" 513 1 \"\"", nullptr},
        {"preview keep= = R", "\"R\" 513 1 \"\"", nullptr},
        {"export R keep=K1 keep=K2", "\"R\" 513 4 \"K2\"", nullptr},
        {"report preview R", "\"R\" 1 1 \"\"", nullptr},
        {"list label card R", "\"R\" 1 -1 \"\"", nullptr},
        {"report fixed = Buf R", "\"R\" 8193 0 \"\"", "Buf"},
        {"report fixed R", "\"R\" 8193 0 \"\"", ""},
        {"= report", "\"\" 1 0 \"\"", nullptr},
    };
    for (const Case& c : kCases) {
        const builtins::PrintArgs args = builtins::ParsePrintArgs(c.text);
        EXPECT_EQ(builtins::PrintCommandArgument(args), c.command) << c.text;
        // Null and "" differ here: null wants the flag unset, "" wants it set although no buffer
        // is named.
        EXPECT_EQ((args.flags & builtins::kPrintFixed) != 0, c.fixed != nullptr) << c.text;
        if (c.fixed) {
            EXPECT_EQ(args.fixedName, c.fixed) << c.text;
        }
    }
}

TEST(BuiltinArguments, ReturnStringForms) {
    struct Case {
        const char* text;
        ReturnStringCall::Form form;
        int consumed;
        const char* function;
        const char* argument;
        const char* callText;
        const char* format;
    };
    using Form = ReturnStringCall::Form;
    // consumed counts up to and including the closing parenthesis: "(Call F A T) more" gives 12. A
    // parenthesis inside quotes does not close the call, and a fourth word is dropped. A text that
    // is not closed or starts with a blank is no call and consumes 0.
    const Case kCases[] = {
        {"(___ReturnString)x", Form::ReturnString, 17, "", "", "", ""},
        {"(___RETURNSTRING: t B)", Form::ReturnString, 22, "", "", "", " t B"},
        {"(Call F A T) more", Form::Call, 12, "F", "A", "T", ""},
        {"(Call F \"A (1)\" 'T x' ignored)", Form::Call, 30, "F", "A (1)", "T x", ""},
        {"(call:F A :B)", Form::Call, 13, "F", "A", "", "B"},
        {"(Call F)", Form::Call, 8, "F", "", "", ""},
        {"(Call F (a b) (c))", Form::Call, 18, "F", "(a b)", "(c)", ""},
        {"(Call)", Form::None, 0, "", "", "", ""},
        {"(Called F A)", Form::None, 0, "", "", "", ""},
        {"(___ReturnStrings)", Form::None, 0, "", "", "", ""},
        {"(Call F A", Form::None, 0, "", "", "", ""},
        {" (Call F A)", Form::None, 0, "", "", "", ""},
    };
    for (const Case& c : kCases) {
        const ReturnStringCall call = builtins::ParseReturnStringCall(c.text);
        EXPECT_EQ(call.form, c.form) << c.text;
        EXPECT_EQ(call.consumed, c.consumed) << c.text;
        EXPECT_EQ(call.function, c.function) << c.text;
        EXPECT_EQ(call.argument, c.argument) << c.text;
        EXPECT_EQ(call.text, c.callText) << c.text;
        EXPECT_EQ(call.format, c.format) << c.text;
    }
}

TEST(BuiltinArguments, ReplicatorLineWithoutACipherKeepsItsWords) {
    // No key file: a cipher text cannot be read and stays as it is.
    setenv("VANTREL_KEYFILE", "no-such.key", 1);
    struct Case {
        const char* text;
        const char* line;
        const char* password;
    };
    // Words are joined again with one blank after each, the last included. "-L0" removes its word,
    // "-L1" loses only the digit, and a bare "-L" or "-P" stays.
    const Case kCases[] = {
        {"a  b", "a b ", ""},
        {"\"-L0\" x", "x ", ""},
        {"\"-L1\" x", "\"-L\" x ", ""},
        {"\"-Pabc\"", "\"-Pabc\" ", "abc"},
        {"-P\"CCRYnot really\" f(a b)", "-P\"CCRYnot really\" f(a b) ", "CCRYnot really"},
        {"-L -P", "-L -P ", ""},
        {"", "", ""},
    };
    for (const Case& c : kCases) {
        const builtins::ReplCopyLine call = builtins::RebuildReplCopyLine(c.text);
        EXPECT_EQ(call.line, c.line) << c.text;
        EXPECT_EQ(call.password, c.password) << c.text;
    }
    // The environment belongs to the whole process, so later tests would otherwise look for the
    // same key file. The checks above do not end the test early, so this line is reached after a
    // failed one too.
    unsetenv("VANTREL_KEYFILE");
}

} // namespace
