#include "database/procedure_call_text.h"

#include "base/comma_list.h"

namespace database {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

ProcedureCallText SplitProcedureCall(const std::string& call) {
    ProcedureCallText parts;
    std::string argumentText;
    if (const size_t open = call.find('('); open != std::string::npos) {
        const size_t close = call.rfind(')');
        const size_t end = close != std::string::npos && close > open ? close : call.size();
        argumentText = call.substr(open + 1, end - open - 1);
        parts.name = Trimmed(call.substr(0, open));
    }
    parts.arguments = splitcommalist(argumentText.c_str());
    return parts;
}

} // namespace database
