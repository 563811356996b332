#include "base/text_scan.h"

#include <cstring>
#include <type_traits>

// The scanners are written once over the character type and instantiated for char and char16_t.
namespace {

template <typename C> bool is_blank_like(C c) {
    const auto u = static_cast<std::make_unsigned_t<C>>(c);
    return u >= 1 && u <= 32;
}

template <typename C> bool is_white(C c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename C> bool is_quote(C c) {
    return c == '"' || c == '\'';
}

template <typename C> C* writable(const C* p) {
    return const_cast<C*>(p);
}

template <typename C> int empty_of(const C* text) {
    if (text == nullptr) {
        return 1;
    }
    for (; *text != 0; ++text) {
        if (!is_blank_like(*text)) {
            return 0;
        }
    }
    return 1;
}

template <typename C> C* skipspace_of(const C* text) {
    if (text == nullptr) {
        return nullptr;
    }
    while (is_white(*text)) {
        ++text;
    }
    return writable(text);
}

// Only the close that brings the depth back to zero answers: a text that ends while a group is
// still open has no balancing close, even when its last character is a close of an inner group.
template <typename C> C* find_closing_of(const C* text, C open, C close) {
    if (text == nullptr) {
        return nullptr;
    }
    int depth = 0;
    for (const C* p = text; *p != 0; ++p) {
        if (*p == open) {
            ++depth;
        } else if (*p == close && --depth <= 0) {
            return writable(p);
        }
        if (depth <= 0) {
            return nullptr;
        }
    }
    return nullptr;
}

template <typename C> C* skip_quoted_of(const C* p) {
    if (p == nullptr || *p == 0) {
        return writable(p);
    }
    const C quote = *p++;
    while (*p != 0 && *p != quote) {
        ++p;
    }
    return writable(*p != 0 ? p + 1 : p);
}

template <typename C> C* skip_paren_of(const C* p) {
    if (p == nullptr || *p == 0) {
        return writable(p);
    }
    const C* close = find_closing_of(p, C('('), C(')'));
    return writable(close != nullptr ? close + 1 : p + 1);
}

template <typename C> C* skip_arg_of(const C* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const C* p = text;
    while (*p != 0 && !is_white(*p)) {
        if (is_quote(*p)) {
            p = skip_quoted_of(p);
        } else if (*p == '(') {
            p = skip_paren_of(p);
        } else {
            ++p;
        }
    }
    return writable(p);
}

// getnextarg and getnextVarg: cut the next argument out of the cursor text.
char* cut_arg(char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) {
        return nullptr;
    }
    char* start = skipspace(*cursor);
    char* end = skip_arg(start);
    if (*end != '\0') {
        *end = '\0';
        *cursor = skipspace(end + 1);
    } else {
        *cursor = end;
    }
    if (**cursor == '\0') {
        *cursor = nullptr;
    }
    return start;
}

bool is_delimiter(char c, const char* delimiters) {
    return c != '\0' && strchr(delimiters, c) != nullptr;
}

} // namespace

int empty(const char* text) {
    return empty_of(text);
}
int empty_str(const std::string& text) {
    return empty_of(text.c_str());
}
int wempty(const char16_t* text) {
    return empty_of(text);
}
int wempty_str(const std::u16string& text) {
    return empty_of(text.c_str());
}

char* skipspace(const char* text) {
    return skipspace_of(text);
}
char* find_closing(const char* text, char open, char close) {
    return find_closing_of(text, open, close);
}
char* skip_quoted(const char* p) {
    return skip_quoted_of(p);
}
char* skip_paren(const char* p) {
    return skip_paren_of(p);
}
char* skip_arg(const char* text) {
    return skip_arg_of(text);
}

char16_t* wskipspace(const char16_t* text) {
    return skipspace_of(text);
}
char16_t* wfind_closing(const char16_t* text, char16_t open, char16_t close) {
    return find_closing_of(text, open, close);
}
char16_t* wskip_quoted(const char16_t* p) {
    return skip_quoted_of(p);
}
char16_t* wskip_paren(const char16_t* p) {
    return skip_paren_of(p);
}
char16_t* wskip_arg(const char16_t* text) {
    return skip_arg_of(text);
}

char* unquote(char* text) {
    if (text == nullptr || !is_quote(text[0])) {
        return text;
    }
    const size_t len = strlen(text);
    if (len < 2 || text[len - 1] != text[0] || skip_quoted(text) != text + len) {
        return text;
    }
    text[len - 1] = '\0';
    return text + 1;
}

char* getnextarg(char** cursor) {
    return unquote(cut_arg(cursor));
}

char* getnextVarg(char** cursor) {
    return cut_arg(cursor);
}

char* getnexttoken(char** cursor, const char* delimiters) {
    if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') {
        return nullptr;
    }
    if (delimiters == nullptr) {
        delimiters = "";
    }
    char* p = *cursor;
    while (is_delimiter(*p, delimiters)) {
        ++p;
    }
    if (*p == '\0') {
        *cursor = nullptr;
        return nullptr;
    }
    char* start = p;
    while (*p != '\0' && !is_delimiter(*p, delimiters)) {
        p = is_quote(*p) ? skip_quoted(p) : p + 1;
    }
    if (*p != '\0') {
        *p = '\0';
        *cursor = p + 1;
    } else {
        *cursor = nullptr;
    }
    return unquote(start);
}

char* strskip_past(const char* text, char c) {
    if (text == nullptr) {
        return nullptr;
    }
    while (*text != '\0' && *text != c) {
        ++text;
    }
    return writable(*text != '\0' ? text + 1 : text);
}

int strcnt_n(const char* ctext, const char* text, int n) {
    if (ctext == nullptr || text == nullptr) {
        return 0;
    }
    int count = 0;
    const unsigned limit = static_cast<unsigned>(n);
    for (unsigned i = 0; i < limit && text[i] != '\0'; ++i) {
        if (text[i] == ctext[0]) {
            ++count;
        }
    }
    return count;
}

int strcnt(const char* ctext, const char* text) {
    return strcnt_n(ctext, text, -1);
}

char* trim_copy(char* dst, const char* src, int flags) {
    if (dst == nullptr || src == nullptr) {
        return dst;
    }
    if (flags & 1) {
        while (is_blank_like(*src)) {
            ++src;
        }
    }
    const char* end = src + strlen(src);
    if (flags & 2) {
        while (end > src && is_blank_like(end[-1])) {
            --end;
        }
    }
    const size_t len = static_cast<size_t>(end - src);
    // memmove: the text may move to the start of its own buffer.
    memmove(dst, src, len);
    dst[len] = '\0';
    return dst;
}

char* trim(char* dst, const char* src) {
    return trim_copy(dst, src, 3);
}
char* rtrim(char* dst, const char* src) {
    return trim_copy(dst, src, 2);
}
char* ltrim(char* dst, const char* src) {
    return trim_copy(dst, src, 1);
}

char* fill_spaces(char* buf, int n) {
    if (buf == nullptr) {
        return nullptr;
    }
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    memset(buf, ' ', count);
    buf[count] = '\0';
    return buf;
}
