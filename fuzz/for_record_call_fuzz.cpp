// The argument of "___ForRecordCallFunc": any text gives a field name of name characters, a value
// of at most 99 characters without a ";", a command that begins with no blank, and a relation-loop
// argument in which every quote of the value stays doubled inside its one SQL text.
#include "functions/builtins/for_record_call_parse.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The argument is a NUL-terminated text: it ends at the first NUL.
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const builtins::ForRecordCall call = builtins::ParseForRecordCall(argument.c_str());
    for (const char c : call.field)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            std::abort();
    if (call.value.size() > builtins::kForRecordValueMax ||
        call.value.find(';') != std::string::npos)
        std::abort();
    if (!call.command.empty() && std::isspace(static_cast<unsigned char>(call.command[0])))
        std::abort();
    if (call.field.size() + call.value.size() + call.command.size() > argument.size())
        std::abort();

    const std::string loop = builtins::ForRelaArgument(call);
    const std::string head = "db= \"" + call.field + " = '";
    if (loop.compare(0, head.size(), head) != 0)
        std::abort();
    // The value's text ends at the first single quote that is not doubled.
    size_t at = head.size();
    std::string value;
    for (;; ++at) {
        if (at >= loop.size())
            std::abort();
        if (loop[at] == '\'') {
            if (at + 1 < loop.size() && loop[at + 1] == '\'') {
                value += '\'';
                ++at;
                continue;
            }
            break;
        }
        value += loop[at];
    }
    if (value != call.value || loop.compare(at, std::string::npos, "'\" " + call.command) != 0)
        std::abort();
    return 0;
}
