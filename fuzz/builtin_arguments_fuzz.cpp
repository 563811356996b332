// The argument readers of the built-in functions over any text: "___Compare"'s split,
// "___Prepare"'s words, "___Ask"'s digits, "___Print"'s keywords, the line "___ReplicatorCopyFile"
// rebuilds (with a test key file, so that cipher texts are deciphered), and the "#(...)" forms of
// "___ReturnString". Nothing is read past the text, and each reader keeps its promises: the parts
// come from the text, the numbers stay in their ranges, the rebuilt line holds only words
// followed by a blank and no log option with a value, and a call covers at most the text.
#include "functions/builtins/ask_args.h"
#include "functions/builtins/compare_args.h"
#include "functions/builtins/prepare_args.h"
#include "functions/builtins/print_args.h"
#include "functions/builtins/repl_copy_line.h"
#include "functions/builtins/return_string_call.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The fixed test key of the tests: key block 01 02 ... 28 and a 24-character pass phrase.
void UseTestKeyFile() {
    static const bool written = [] {
        fuzzsupport::EnterWorkDirectory();
        unsetenv("VANTREL_KEYFILE");
        std::string key;
        for (int i = 1; i <= 40; ++i)
            key += static_cast<char>(i);
        key += "Test-Pass-Phrase-2468ACE";
        fuzzsupport::WriteInput("vantrel.key", reinterpret_cast<const uint8_t*>(key.data()),
                                key.size());
        chmod("vantrel.key", 0600);
        return true;
    }();
    (void)written;
}

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsSeparator(char c) {
    return std::strchr(" \t;\r\n", c) != nullptr;
}

void CheckCompare(const char* text, std::size_t length) {
    const builtins::CompareArgs args = builtins::ParseCompareArgs(text);
    Require(args.text1.find(';') == std::string::npos);
    Require(args.text1.size() + args.text2.size() <= length);
    if (builtins::IsCompareType(args.type)) {
        const int result = builtins::CompareTexts(args.type, args.text1, args.text2);
        Require(result >= -1 && result <= 1);
    }
}

void CheckPrepare(const char* text, std::size_t length) {
    const builtins::PrepareArgs args = builtins::ParsePrepareArgs(text);
    for (const std::string* name : {&args.input, &args.output})
        for (const char c : *name)
            Require(!IsSeparator(c));
    Require(!args.inlineText || (args.input == "-" && !args.output.empty()));
    Require(args.input.size() + args.output.size() <= length);
}

void CheckAsk(const char* text) {
    const builtins::AskArgs args = builtins::ParseAskArgs(text);
    for (const int result : {args.cancelResult, args.noResult, args.yesResult})
        Require(result >= 0 && result <= 9);
    Require(args.question.find(';') == std::string::npos);
    for (const int answer : {-1, 0, 1})
        builtins::AskResult(args, answer);
}

void CheckPrint(const char* text) {
    const builtins::PrintArgs args = builtins::ParsePrintArgs(text);
    Require(args.mode >= -1 && args.mode <= 4);
    Require(args.type == 1 || args.type == 2 || args.type == 4);
    Require((args.flags & ~0x3F00) == 0);
    const std::string command = builtins::PrintCommandArgument(args);
    Require(command.size() >= 2 && command.front() == '"' && command.back() == '"');
}

bool IsLogOption(const std::string& word) {
    return word.size() >= 2 && (word[0] == '-' || word[0] == '/') &&
           (word[1] == 'L' || word[1] == 'l');
}

void CheckReplLine(const char* text) {
    const builtins::ReplCopyLine call = builtins::RebuildReplCopyLine(text);
    Require(call.line.empty() || call.line.back() == ' ');
    Require(call.password.empty() || call.line.find(call.password) != std::string::npos);
    // Without quotes, parentheses and password options the words can be told apart by blanks:
    // a log option with a value is either gone or written "-L".
    if (std::strpbrk(text, "\"'()") != nullptr || !call.password.empty())
        return;
    std::size_t start = 0;
    for (std::size_t end; (end = call.line.find(' ', start)) != std::string::npos;
         start = end + 1) {
        const std::string word = call.line.substr(start, end - start);
        Require(!word.empty());
        Require(!IsLogOption(word) || word == "-L" || word.size() == 2);
    }
}

void CheckReturnString(const char* text, std::size_t length) {
    const builtins::ReturnStringCall call = builtins::ParseReturnStringCall(text);
    if (call.form == builtins::ReturnStringCall::Form::None) {
        Require(call.consumed == 0);
        return;
    }
    Require(call.consumed >= 2 && static_cast<std::size_t>(call.consumed) <= length);
    Require(text[call.consumed - 1] == ')');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseTestKeyFile();
    // The argument is a NUL-terminated text: it ends at the first NUL.
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const char* text = argument.c_str();
    const std::size_t length = std::strlen(text);
    CheckCompare(text, length);
    CheckPrepare(text, length);
    CheckAsk(text);
    CheckPrint(text);
    CheckReplLine(text);
    CheckReturnString(text, length);
    return 0;
}
