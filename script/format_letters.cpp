#include "script/format_letters.h"

#include "base/ansi_case.h"
#include "base/code_page_437.h"
#include "base/error_log.h"
#include "base/file_access.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "base/text_scan.h"
#include "script/locale_dates.h"
#include "script/path_dir.h"
#include "script/text_escape.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The command-line letter X stops looking for a program at a prefix of this length.
constexpr size_t kProgramPrefixLimit = 300;
// The short path of letter S must stay below this length.
constexpr size_t kShortPathLimit = 255;
// Digits of width and precision that the number letter keeps; further digits are dropped.
constexpr int kNumberDigits = 3;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_blank_like(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Digits at p as a number that saturates instead of overflowing; p moves behind them.
long long read_digits(const char*& p) {
    long long value = 0;
    for (; is_digit(*p); ++p)
        if (value < INT_MAX)
            value = value * 10 + (*p - '0');
    return value;
}

// A path as the file system sees it: scripts may write "\" as separator.
bool path_exists(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return f_access(native.c_str(), 0) == 0;
}

// The value the letters work on: the end of a buffer from a position on, so that a value is
// formatted where it was appended. The text before it is never touched.
class ValueText {
public:
    ValueText(std::string& buffer, size_t from) : m_buffer(buffer), m_from(from) {}

    size_t size() const { return m_buffer.size() - m_from; }
    bool empty() const { return size() == 0; }
    char* data() { return m_buffer.data() + m_from; }
    const char* c_str() const { return m_buffer.c_str() + m_from; }
    std::string_view view() const { return std::string_view(m_buffer).substr(m_from); }
    std::string str() const { return std::string(view()); }
    char* begin() { return data(); }
    char* end() { return m_buffer.data() + m_buffer.size(); }
    char operator[](size_t i) const { return m_buffer[m_from + i]; }
    char back() const { return m_buffer.back(); }
    void pop_back() { m_buffer.pop_back(); }
    void append(char c) { m_buffer += c; }
    void resize(size_t n) { m_buffer.resize(m_from + n); }
    void clear() { m_buffer.resize(m_from); }
    void erase_front(size_t n) { keep(n, size() - n); }
    // The value becomes its count characters from start on (a part of the value).
    void keep(size_t start, size_t count) {
        if (start > 0)
            std::memmove(data(), data() + start, count);
        resize(count);
    }
    // text may be a part of the value itself.
    void assign(std::string_view text) {
        m_buffer.replace(m_from, std::string::npos, text.data(), text.size());
    }

private:
    std::string& m_buffer;
    size_t m_from;
};

void trim_value(ValueText& value, bool leading, bool trailing) {
    const char* text = value.data();
    size_t end = value.size();
    if (trailing)
        while (end > 0 && is_blank_like(text[end - 1]))
            --end;
    size_t start = 0;
    if (leading)
        while (start < end && is_blank_like(text[start]))
            ++start;
    value.keep(start, end - start);
}

// The words of a value (white space outside quotes and parentheses ends one), with or without
// their quotes.
std::vector<std::string> split_words(std::string_view value, bool keepQuotes) {
    std::string copy(value);
    std::vector<std::string> words;
    char* cursor = copy.data();
    while (cursor != nullptr) {
        const char* word = keepQuotes ? getnextVarg(&cursor) : getnextarg(&cursor);
        if (word == nullptr)
            break;
        words.emplace_back(word);
    }
    return words;
}

template <class Text> void replace_all(Text& value, char from, char to) {
    // Without a branch per character: a value's separators follow no pattern a jump could guess.
    for (char& c : value)
        c = c == from ? to : c;
}

// The program part of a command line (letter X).
void program_part(std::string& value) {
    const char* start = skipspace(value.c_str());
    if (*start == '"' || *start == '\'') {
        std::string copy = start;
        char* cursor = copy.data();
        const char* first = getnextarg(&cursor);
        value = first != nullptr ? first : "";
        return;
    }
    const char* end = start;
    while (*end != '\0') {
        end = skip_arg(end);
        std::string prefix(start, static_cast<size_t>(end - start));
        ValueText trimmed(prefix, 0);
        trim_value(trimmed, true, true);
        if (prefix.size() >= kProgramPrefixLimit) {
            errplog(4719, "buffer offerflow with format 'X' on \"%s\"", value.c_str());
            return;
        }
        if (path_exists(prefix)) {
            value = prefix;
            return;
        }
        end = skipspace(end);
    }
}

// The short path name (letter S): a path that exists is its own short name.
void short_path(std::string& value) {
    if (empty(value.c_str()))
        return;
    while (value.size() > 1 && (value.back() == '\\' || value.back() == '/'))
        value.pop_back();
    if (value.size() >= kShortPathLimit || !path_exists(value))
        value.clear();
}

// The separators of a value made all to (the other kind of slash replaced); with modifier '+'
// the value then ends with one, with '-' one at its end is dropped.
void separators(ValueText& value, char to, char modifier) {
    replace_all(value, to == '/' ? '\\' : '/', to);
    if (modifier == '+' && (value.empty() || value.back() != to))
        value.append(to);
    else if (modifier == '-' && !value.empty() && value.back() == to)
        value.pop_back();
}

// The letters that work on the value where it stands, without a copy: case (A a B b), code page
// (c C), trimming (r l t) and separators ("\" or "|" to backslashes, "/" to slashes, each with an
// optional + or - for the last character), and white space between letters. Applies the one at p
// to value (a null value: only reads it) and moves p behind it; the bytes it may add (0 or 1),
// or -1, p unchanged, for any other letter. Always inlined: the direct run of fmt_apply calls it
// for each letter of nearly every reference.
[[gnu::always_inline]] inline int plain_letter(ValueText* value, const char*& p) {
    const char letter = *p++;
    switch (letter) {
    case 'A':
        if (value != nullptr)
            oem_upper(value->data(), value->size());
        return 0;
    case 'a':
        if (value != nullptr)
            oem_lower(value->data(), value->size());
        return 0;
    case 'B':
        if (value != nullptr)
            base::ansi_upper(value->data(), value->size());
        return 0;
    case 'b':
        if (value != nullptr)
            base::ansi_lower(value->data(), value->size());
        return 0;
    case 'c':
        if (value != nullptr)
            for (char& ch : *value)
                ch = oem2ansi_char(ch);
        return 0;
    case 'C':
        if (value != nullptr)
            for (char& ch : *value)
                ch = ansi2oem_char(ch);
        return 0;
    case 'r':
    case 'l':
    case 't':
        if (value != nullptr)
            trim_value(*value, letter != 'r', letter != 'l');
        return 0;
    case '\\':
    case '|':
    case '/': {
        const char modifier = *p == '+' || *p == '-' ? *p++ : '\0';
        if (value != nullptr)
            separators(*value, letter == '/' ? '/' : '\\', modifier);
        return modifier != '\0' ? 1 : 0;
    }
    default:
        if (is_white(letter))
            return 0;
        --p;
        return -1;
    }
}

enum class Mode { Skip, Growth, Apply };

// One pass over the format letters. In Skip mode only the grammar is read; otherwise each letter
// is applied to the value and its growth counted, and apply() tells whether it kept to the limit.
class FormatRun {
public:
    FormatRun(ValueText* value, Mode mode, size_t limit = kFormatValueLimit)
        : m_value(value), m_mode(mode), m_limit(limit) {}

    const char* run(const char* format) {
        m_p = format;
        // No letter is ')', which ends the letters of every reference: no dispatch is needed there.
        while (*m_p != '\0' && *m_p != ')' && step()) {
        }
        return m_p;
    }
    // Runs the letters over the value, which held before characters when the letters began;
    // true when it stays within the limit. Q alone can grow a value without bound, and it stops
    // the run itself; the other letters add a bounded few bytes, or double line feeds once, so
    // the rest is checked once at the end.
    bool apply(const char* format, size_t before) {
        run(format);
        return !m_over && (size() <= m_limit || size() <= before);
    }
    bool apply(const char* format) { return apply(format, size()); }

    size_t growth() const { return m_growth; }

private:
    bool skipping() const { return m_mode == Mode::Skip; }
    size_t size() const { return m_value->size(); }
    void grow(long long bytes) {
        if (bytes > 0)
            m_growth += std::min(static_cast<size_t>(bytes), SIZE_MAX - m_growth);
    }
    // Sets the value to text and counts what it added.
    void set(std::string text) {
        grow(static_cast<long long>(text.size()) - static_cast<long long>(size()));
        m_value->assign(text);
    }

    bool step();
    void substring();
    bool date_letter();
    bool time_letter();
    void increment(int delta);
    bool words();
    bool number();
    void text_letter(char letter);
    void path_letter(char letter);

    ValueText* m_value;
    Mode m_mode;
    size_t m_limit;
    const char* m_p = nullptr;
    size_t m_growth = 0;
    // Set by Q when its result would pass the limit; the run ends there.
    bool m_over = false;
};

bool FormatRun::step() {
    const int added = plain_letter(skipping() ? nullptr : m_value, m_p);
    if (added >= 0) {
        grow(added);
        return true;
    }
    const char c = *m_p;
    switch (c) {
    case 'Q':
    case 'S':
    case 'X':
        if (!skipping())
            text_letter(c);
        ++m_p;
        return !m_over;
    case 'p':
    case 'f':
    case 'F':
    case 'e':
        if (!skipping())
            path_letter(c);
        ++m_p;
        return true;
    case 'P':
        // Applied, but no part of the grammar: after P no default is looked for.
        if (skipping())
            return false;
        path_letter(c);
        ++m_p;
        return true;
    case 'N':
        if (m_p[1] != 'L' || m_p[2] < '0' || m_p[2] > '2')
            return false;
        if (!skipping() && m_p[2] != '0')
            text_letter(m_p[2] == '1' ? '1' : '2');
        m_p += 3;
        return true;
    case 's':
        if (!is_digit(m_p[1]))
            return false;
        substring();
        return true;
    case 'd':
    case 'D':
        return date_letter();
    case 'T':
        return time_letter();
    case '+':
    case '-':
        if (m_p[1] != c)
            return false;
        if (!skipping())
            increment(c == '+' ? 1 : -1);
        m_p += 2;
        return true;
    case 'v':
    case 'V':
        return words();
    case 'n':
        return number();
    default:
        return false;
    }
}

void FormatRun::text_letter(char letter) {
    ValueText& v = *m_value;
    switch (letter) {
    case '1': // NL1
        replace_all(v, '\n', ' ');
        break;
    case '2': { // NL2
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\n' && (i == 0 || v[i - 1] != '\r'))
                out += '\r';
            out += v[i];
        }
        grow(static_cast<long long>(std::count(v.begin(), v.end(), '\n')));
        v.assign(out);
        break;
    }
    case 'Q':
        if (str_hasesc(v.c_str(), static_cast<std::ptrdiff_t>(v.size()))) {
            // Each letter doubles the backslashes: the length is known before any room is taken.
            const size_t length = str_escape(v.c_str(), -1, nullptr, 0);
            if (length > m_limit) {
                m_over = true;
                break;
            }
            std::string out(length + 1, '\0');
            str_escape(v.c_str(), -1, out.data(), length + 1);
            out.resize(length);
            set(std::move(out));
        }
        break;
    case 'S': {
        grow(static_cast<long long>(kShortPathLimit) - static_cast<long long>(v.size()));
        std::string path = v.str();
        short_path(path);
        v.assign(path);
        break;
    }
    case 'X': {
        std::string line = v.str();
        program_part(line);
        v.assign(line);
        break;
    }
    }
}

void FormatRun::path_letter(char letter) {
    ValueText& v = *m_value;
    const auto from = [&v](const char* start) {
        v.erase_front(static_cast<size_t>(start - v.c_str()));
    };
    switch (letter) {
    case 'p':
        pathdir(v.data(), v.data());
        break;
    case 'P':
        strip_ext(v.data(), v.data());
        break;
    case 'f':
        from(basename_ptr(v.c_str()));
        break;
    case 'F':
        from(basename_ptr(v.c_str()));
        strip_ext(v.data(), v.data());
        break;
    case 'e':
        from(file_ext(v.c_str()));
        break;
    }
    v.resize(std::strlen(v.c_str()));
}

// s n, s n:m, s n.m: m characters from position n.
void FormatRun::substring() {
    ++m_p;
    const long long start = read_digits(m_p);
    long long count = LLONG_MAX;
    if (*m_p == ':' || *m_p == '.') {
        count = bounded_atoi(m_p + 1);
        ++m_p;
        while (is_digit(*m_p))
            ++m_p;
    }
    if (skipping())
        return;
    ValueText& v = *m_value;
    const long long size = static_cast<long long>(v.size());
    if (start >= size || count <= 0)
        v.clear();
    else
        v.keep(static_cast<size_t>(start), static_cast<size_t>(std::min(count, size - start)));
}

// d8, d6, d10 and d alone (D alike). A value too short for the date takes d alone, and the
// digit behind it ends the format.
bool FormatRun::date_letter() {
    const char next = m_p[1];
    const bool ten = next == '1' && m_p[2] == '0';
    const bool longEnough = skipping() || size() >= 8;
    if (next == '6') {
        if (!skipping() && size() >= 8)
            m_value->keep(2, 6);
        m_p += 2;
        return true;
    }
    if ((next == '8' || ten) && longEnough) {
        if (!skipping()) {
            if (ten)
                grow(2);
            m_value->assign(ten ? fmt_date10(m_value->c_str()) : fmt_date8(m_value->c_str()));
        }
        m_p += ten ? 3 : 2;
        return true;
    }
    if (!skipping()) {
        grow(2);
        if (size() >= 8)
            m_value->assign(fmt_date(m_value->c_str()));
    }
    ++m_p;
    return true;
}

// T8, T5 and TS; a value too short for the letter ends the format at the T.
bool FormatRun::time_letter() {
    const char kind = m_p[1];
    const size_t needed = kind == '8' ? 6 : kind == '5' ? 4 : kind == 'S' ? 14 : 0;
    if (needed == 0 || (!skipping() && size() < needed))
        return false;
    if (!skipping()) {
        ValueText& v = *m_value;
        const std::string t = v.str();
        if (kind == '8') {
            grow(2);
            v.assign(t.substr(0, 2) + ':' + t.substr(2, 2) + ':' + t.substr(4, 2));
        } else if (kind == '5') {
            v.assign(t.substr(0, 2) + ':' + t.substr(2, 2));
        } else {
            grow(5);
            v.assign(fmt_datetime(t.c_str()));
        }
    }
    m_p += 2;
    return true;
}

// ++ and --: the value as a whole number, one up or down.
void FormatRun::increment(int delta) {
    const char* p = m_value->c_str();
    while (is_white(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned long long magnitude = 0;
    for (; is_digit(*p) && magnitude < (1ULL << 60); ++p)
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    const long long value =
        negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    set(std::to_string(value + delta));
}

// v n, v n.m, v n., v0 and their V twins that keep quotes.
bool FormatRun::words() {
    const bool keepQuotes = *m_p == 'V';
    if (!is_digit(m_p[1])) {
        // The grammar passes over a lone v; the engine stops at it.
        if (!skipping())
            return false;
        ++m_p;
        return true;
    }
    ++m_p;
    const long long first = read_digits(m_p);
    bool toEnd = false;
    long long last = first;
    if (*m_p == '.') {
        ++m_p;
        last = read_digits(m_p);
        toEnd = last < 1;
    }
    if (skipping())
        return true;
    ValueText& v = *m_value;
    if (first == 0) {
        const bool blank = empty(v.c_str()) != 0;
        grow(blank ? 1 : v.size() < 3 ? 2 : 0);
        v.assign(blank ? "0" : std::to_string(split_words(v.view(), keepQuotes).size()));
        return true;
    }
    const std::vector<std::string> list = split_words(v.view(), keepQuotes);
    const long long count = static_cast<long long>(list.size());
    if (toEnd)
        last = count;
    std::string out;
    for (long long i = first; i <= last && i <= count; ++i) {
        if (!out.empty() || i > first)
            out += ' ';
        out += list[static_cast<size_t>(i - 1)];
    }
    v.assign(out);
    return true;
}

// n, a flag (0, + or -), width digits, a point and precision digits: the value as "%f".
bool FormatRun::number() {
    const char* p = m_p + 1;
    if (*p == '\0' || std::strchr("0123456789+-.", *p) == nullptr)
        return false;
    std::string cFormat = "%";
    if (*p == '0' || *p == '+' || *p == '-')
        cFormat += *p++;
    for (int kept = 0; is_digit(*p); ++p)
        if (kept++ < kNumberDigits)
            cFormat += *p;
    if (*p == '.') {
        cFormat += *p++;
        for (int kept = 0; is_digit(*p); ++p)
            if (kept++ < kNumberDigits)
                cFormat += *p;
    }
    cFormat += 'f';
    m_p = p;
    if (skipping())
        return true;
    const double value = locale_atof(m_value->c_str());
    const int length = std::snprintf(nullptr, 0, cFormat.c_str(), value);
    std::string out(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), cFormat.c_str(), value);
    out.resize(static_cast<size_t>(length > 0 ? length : 0));
    replace_all(out, ',', '.');
    set(std::move(out));
    return true;
}

} // namespace

const char* fmt_skip(const char* format) {
    if (format == nullptr)
        return nullptr;
    return FormatRun(nullptr, Mode::Skip).run(format);
}

size_t fmt_growth(const char* value, const char* format, size_t limit) {
    if (format == nullptr)
        return 0;
    std::string copy = value != nullptr ? value : "";
    const size_t length = copy.size();
    ValueText text(copy, 0);
    FormatRun run(&text, Mode::Growth, limit);
    if (!run.apply(format))
        return (limit > length ? limit - length : 0) + 1;
    return run.growth();
}

bool fmt_apply(std::string& value, const char* format, size_t limit) {
    return fmt_apply(value, 0, format, limit);
}

bool fmt_apply(std::string& buffer, size_t from, const char* format, size_t limit) {
    if (format == nullptr)
        return true;
    ValueText value(buffer, from);
    const size_t before = value.size();
    // Most references carry a few plain letters only: those are applied directly, and a full run
    // takes over at the first other letter.
    const char* rest = format;
    while (*rest != '\0' && *rest != ')' && plain_letter(&value, rest) >= 0) {
    }
    const bool done = *rest == '\0' || *rest == ')';
    if (done ? value.size() <= limit || value.size() <= before
             : FormatRun(&value, Mode::Apply, limit).apply(rest, before))
        return true;
    buffer.resize(from);
    buffer.shrink_to_fit();
    return false;
}

void fmt_apply(char* value, const char* format) {
    if (value == nullptr || format == nullptr)
        return;
    std::string copy = value;
    ValueText text(copy, 0);
    FormatRun run(&text, Mode::Apply);
    if (!run.apply(format))
        return;
    // The caller's block holds length + growth + 2 bytes; letters whose announced growth falls
    // short of what they add (T5) use the spare byte, anything beyond is cut.
    const size_t limit = std::strlen(value) + run.growth() + 1;
    const size_t length = std::min(copy.size(), limit);
    std::memcpy(value, copy.data(), length);
    value[length] = '\0';
}
