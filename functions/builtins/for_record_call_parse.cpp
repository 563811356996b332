// Taking apart the argument of "___ForRecordCallFunc".
#include "functions/builtins/for_record_call_parse.h"

#include "base/text_scan.h"

#include <cctype>

namespace builtins {

namespace {

bool IsNameChar(char c) {
    // isalnum is undefined for negative values other than EOF, which a plain char can hold; hence
    // the cast.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

ForRecordCall ParseForRecordCall(const char* argument) {
    ForRecordCall call;
    const char* p = skipspace(argument ? argument : "");
    const char* name = p;
    while (IsNameChar(*p))
        ++p;
    call.field.assign(name, p);

    p = strskip_past(p, '=');
    p = skipspace(p);
    const bool quoted = *p == '"';
    if (quoted)
        ++p;
    const char* value = p;
    // A ";" ends even a quoted value, so no value can contain one. An unquoted value keeps the
    // blanks before its ";".
    while (*p != '\0' && *p != ';' && !(quoted && *p == '"'))
        ++p;
    const std::size_t valueLength = static_cast<std::size_t>(p - value);
    call.value.assign(value, valueLength < kForRecordValueMax ? valueLength : kForRecordValueMax);

    // The search goes on from the end of the value as written, not of its cut copy, so a value
    // over 99 characters leaves the command whole.
    p = strskip_past(p, ';');
    call.command = skipspace(p);
    return call;
}

std::string ForRelaArgument(const ForRecordCall& call) {
    std::string value;
    for (const char c : call.value) {
        value += c;
        // O'Neil becomes 'O''Neil' in the criterion.
        if (c == '\'')
            value += '\'';
    }
    return "db= \"" + call.field + " = '" + value + "'\" " + call.command;
}

} // namespace builtins
