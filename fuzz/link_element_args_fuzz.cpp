// The argument reader of "___LinkElement" over any text, with a substitution that turns every
// "$(" word into pairs: the reader keeps its promises (option names not empty and unique without
// regard to case, an id without blanks at its ends, a key word's number only digits with at most
// one point) and reads the same text the same way again.
#include "jobs/link_element_args.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

std::string Substitute(const std::string& word) {
    return word.find("$(") != std::string::npos ? "A=1 b;2 'C=x y' " + word.substr(0, 8) : word;
}

bool IsBlank(char c) {
    return c > 0 && c <= ' ';
}

void CheckArgs(const jobs::LinkElementArgs& args) {
    if (args.id && !args.id->empty())
        Require(!IsBlank(args.id->front()) && !IsBlank(args.id->back()));
    for (size_t i = 0; i < args.options.size(); ++i) {
        Require(!args.options[i].first.empty());
        for (size_t j = 0; j < i; ++j)
            Require(strcasecmp(args.options[i].first.c_str(), args.options[j].first.c_str()) != 0);
    }
    const jobs::KeyWord key = jobs::ReadKeyWord(args.record);
    if (key.kind != jobs::KeyWord::Kind::kNumber) {
        Require(key.number.empty());
        return;
    }
    int points = 0;
    for (const char c : key.number) {
        Require((c >= '0' && c <= '9') || c == '.');
        points += c == '.';
    }
    Require(points <= 1 && key.number.size() > static_cast<size_t>(points));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The argument is a NUL-terminated text: it ends at the first NUL.
    const std::string argument(reinterpret_cast<const char*>(data), size);
    const auto args = jobs::ParseLinkElementArgs(argument.c_str(), Substitute);
    const auto again = jobs::ParseLinkElementArgs(argument.c_str(), Substitute);
    Require(args.has_value() == again.has_value());
    if (!args)
        return 0;
    Require(args->record == again->record && args->id == again->id &&
            args->options == again->options);
    CheckArgs(*args);
    return 0;
}
