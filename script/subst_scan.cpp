#include "script/subst_scan.h"

#include "base/heap_text.h"
#include "script/format_letters.h"

#include <climits>
#include <cstdlib>

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

} // namespace

std::optional<std::string> take_heap_text(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string copy = text;
    mem_free(text);
    return copy;
}

bool subst_starts_nocase(const char* text, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (text[i] == '\0' || fold(text[i]) != fold(word[i]))
            return false;
    }
    return true;
}

bool subst_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

int subst_read_int(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool subst_format(std::string& value, const std::string& format) {
    std::string formatted = value;
    if (!fmt_apply(formatted, format.c_str()))
        return false;
    value = std::move(formatted);
    return true;
}
