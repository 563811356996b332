#include "functions/builtins/delete_record_args.h"

namespace builtins {

namespace {

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

} // namespace

DeleteRecordArgs ParseDeleteRecordArgs(const char* argument) {
    DeleteRecordArgs args;
    if (argument == nullptr)
        return args;
    const char* p = SkipBlanks(argument);
    // Taken modulo 16 digit by digit, so that no number of digits overflows.
    for (; *p >= '0' && *p <= '9'; ++p)
        args.options = (args.options * 10 + (*p - '0')) % 16;
    p = SkipBlanks(p);
    if (*p == ';')
        ++p;
    args.command = p;
    return args;
}

std::string FirstCommandPart(const std::string& command) {
    return command.substr(0, command.find(';'));
}

} // namespace builtins
