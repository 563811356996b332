#pragma once
// Texts made literal for the script language: what a user typed, a file or folder name, a
// dialog's answer or a record's value reaches a function that substitutes its argument as data,
// never as a call. Header-only, so that the plug-in libraries share it with the module and the
// client. Plain functions without state; any thread.

#include <optional>
#include <string>
#include <string_view>

// The text with "$", "#" and "@" written as the substitution language's escapes "#($)", "#(#)"
// and "#(@)", and the blanks and control characters it ends with as "@(\x20)" and the like (a
// line's trailing blanks are no part of its last value, and a "#" call's result loses the blanks
// it ends with, an "@" call's keeps them): read back through the language it gives the text
// itself and runs nothing. This is the form of a value that stands last in an argument and is
// taken to its end ("key=<value>"); quotes, back slashes and semicolons stay as they are, as the
// language gives them no meaning there.
inline std::string subst_escape_markers(std::string_view text) {
    std::size_t kept = text.size();
    while (kept > 0 && static_cast<unsigned char>(text[kept - 1]) >= 1 &&
           static_cast<unsigned char>(text[kept - 1]) <= 32)
        --kept;
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i >= kept && c == '\n') {
            escaped += "@(\\n)";
        } else if (i >= kept) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            escaped += "@(\\x";
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
            escaped += ')';
        } else if (c == '$' || c == '#' || c == '@') {
            escaped += "#(";
            escaped += c;
            escaped += ')';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The text as one word of an argument that is substituted and then split into words: its
// markers escaped, in double quotes, or in single quotes when it holds a double quote. A quoted
// word has no escape for its own quote, so a text that holds both kinds of quote cannot be one
// word: none.
inline std::optional<std::string> subst_quoted_word(std::string_view text) {
    const bool hasDouble = text.find('"') != std::string_view::npos;
    if (hasDouble && text.find('\'') != std::string_view::npos)
        return std::nullopt;
    const char quote = hasDouble ? '\'' : '"';
    return quote + subst_escape_markers(text) + quote;
}
