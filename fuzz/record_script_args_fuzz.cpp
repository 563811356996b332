// The script and record arguments of the built-in functions over any text: "___ExecuteSQL"'s
// statement split and the statement form "___YRQCmd" shares, "___DeleteRecord"'s option and
// command, and "___SetRights"'s keyword arguments (RightArgs). Nothing is read past the text, and
// each reader keeps its promises: statements are non-empty, trimmed and hold no separator line,
// the option stays below 16 and the command is the text's own end, and the rights words stay in
// their thirty bits.
#include "base/rights_letters.h"
#include "functions/builtins/delete_record_args.h"
#include "functions/builtins/sql_script.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

bool IsBlankLike(char c) {
    return c >= 1 && c <= 32;
}

void CheckSplit(const std::string& script, std::size_t length) {
    std::size_t total = 0;
    for (const std::string& statement : builtins::SplitSqlScript(script)) {
        Require(!statement.empty());
        Require(!IsBlankLike(statement.front()) && !IsBlankLike(statement.back()));
        Require(statement.find('\0') == std::string::npos);
        // Every line of a statement is a line of the text that did not separate statements.
        for (std::size_t start = 0; start <= statement.size();) {
            std::size_t end = statement.find('\n', start);
            if (end == std::string::npos)
                end = statement.size();
            std::size_t first = start;
            while (first < end && IsBlankLike(statement[first]))
                ++first;
            Require(end - first < 2 || (statement[first] | 0x20) != 'g' ||
                    (statement[first + 1] | 0x20) != 'o');
            start = end + 1;
        }
        total += statement.size();
    }
    Require(total <= length);
    const std::string text = builtins::StatementText(script);
    Require(text.size() <= length);
}

void CheckDeleteArgs(const char* text, std::size_t length) {
    const builtins::DeleteRecordArgs args = builtins::ParseDeleteRecordArgs(text);
    Require(args.options >= 0 && args.options < 16);
    Require(args.command.size() <= length);
    Require(std::strcmp(text + (length - args.command.size()), args.command.c_str()) == 0);
    Require(builtins::FirstCommandPart(args.command).find(';') == std::string::npos);
}

void CheckRightArgs(const char* text) {
    RightArgs rights;
    const int result = rights.Parse(text, "warning: ___setRights: unknown argument %s ");
    Require(result >= -1 && result <= 1);
    constexpr std::uint32_t kThirtyBits = 0x3FFFFFFF;
    Require((rights.GetGranted() & ~kThirtyBits) == 0 && (rights.GetDenied() & ~kThirtyBits) == 0);
    for (const char* name : {rights.GetOwner(), rights.GetGroup(), rights.GetWorldGroup()})
        Require(name == nullptr || *name != '\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // RightArgs logs unknown words into the working directory's error log.
    fuzzsupport::EnterWorkDirectory();
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckSplit(input, size);
    // The arguments are NUL-terminated texts: they end at the first NUL.
    const char* text = input.c_str();
    const std::size_t length = std::strlen(text);
    CheckDeleteArgs(text, length);
    CheckRightArgs(text);
    return 0;
}
