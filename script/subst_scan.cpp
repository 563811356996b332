/*
 * Compares, classifies and converts short texts for the substitution functions. The functions keep
 * no state, and the character tests cover ASCII only, so they do not depend on the locale.
 */
#include "script/subst_scan.h"

#include "base/heap_text.h"
#include "script/format_letters.h"

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

} // namespace

// Takes over the text: the caller must not use or free it afterwards.
std::optional<std::string> take_heap_text(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string copy = text;
    mem_free(text);
    return copy;
}

// Tests a prefix only, so "Wherever" begins with "Where"; a caller that needs a whole word checks
// the next character itself. The text must not be null.
bool subst_starts_nocase(const char* text, std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (text[i] == '\0' || fold(text[i]) != fold(word[i]))
            return false;
    }
    return true;
}

bool subst_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool subst_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// O'Neil becomes 'O''Neil'.
std::string subst_sql_literal(std::string_view text) {
    std::string literal = "'";
    for (const char c : text) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

std::optional<std::string> subst_sql_number(std::string_view text) {
    // The cast keeps bytes from 0x80 up from counting as blanks where char is signed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    std::string number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            number += c;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
            number += '.';
        } else {
            return std::nullopt;
        }
    }
    // A sign or a separator alone is no number.
    if (!digits)
        return std::nullopt;
    return number;
}

bool subst_format(std::string& value, const std::string& format) {
    // Formatted in a copy, so the value changes only when fmt_apply succeeds.
    std::string formatted = value;
    if (!fmt_apply(formatted, format.c_str()))
        return false;
    value = std::move(formatted);
    return true;
}
