// Dollar expansion of texts over a session's environment dictionary.
#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "script/env_read_cache.h"
#include "script/format_letters.h"
#include "script/qelenv.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Re-expansions and defaults nest at most this deep ...
constexpr int kMaxDepth = 64;
// ... and one outermost expansion reads and produces at most this many characters, so that
// self-referring texts end instead of growing without bound.
constexpr std::size_t kWorkBudget = std::size_t{1} << 24;
// Repetitions of the re-expansion form when no count (or one outside 1 to 16) is given.
constexpr int kMaxRepeats = 16;

// The characters of names by their part in the name hash, 0 for the characters that end a name:
// one look-up both tells the end and gives the part.
struct NameChars {
    std::uint32_t part[256] = {};
    NameChars() {
        for (int c = 1; c < 256; ++c)
            part[c] = envname_hash_part(static_cast<char>(c));
        for (const char* p = " \t\n\r`,;.:-+*/\\{}[]()|#\"'^?=&%$!"; *p != '\0'; ++p)
            part[static_cast<unsigned char>(*p)] = 0;
    }
};

const NameChars kNameChars;

bool is_white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A name read up to the delimiter that ends it, with its hash made on the way.
struct ScannedName {
    const char* end;
    std::uint32_t hash;
};

ScannedName scan_name(const char* p) {
    std::uint32_t hash = 0;
    for (std::uint32_t part; (part = kNameChars.part[static_cast<unsigned char>(*p)]) != 0; ++p)
        hash = envname_hash_step(hash, part);
    return {p, hash};
}

// empty() for a value in the table: true when it holds only blank-like characters (codes 1 to
// 32) up to its end or a NUL.
bool is_blank(std::string_view value) {
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == 0)
            return true;
        if (u > 32)
            return false;
    }
    return true;
}

// The escape $(\c): the character after the backslash, up to the closing parenthesis.
void append_escape(const char* p, const char* close, std::string& out) {
    if (p >= close)
        return;
    switch (*p) {
    case '\\':
        out += '\\';
        break;
    case 'f':
        out += '\f';
        break;
    case 'n':
        out += '\n';
        break;
    case 'r':
        out += '\r';
        break;
    case 't':
        out += '\t';
        break;
    case 'x': {
        int value = 0;
        int digits = 0;
        for (++p; p < close && digits < 2 && hex_digit(*p) >= 0; ++p, ++digits)
            value = value * 16 + hex_digit(*p);
        // A NUL would end the text: it produces nothing.
        if (digits > 0 && value != 0)
            out += static_cast<char>(value);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Finds the parenthesis that balances an opening one (nesting counted, quotes not). Short groups
// are scanned directly; once a scan runs long, all pairs of the text are matched in one pass, so
// that a text full of open groups costs linear time.
class QELENV::ParenMatcher {
public:
    explicit ParenMatcher(const char* text) : m_text(text) {}

    // The parenthesis that balances the one at open; the search starts at from (open + 1 or
    // later), no parenthesis standing between the two.
    const char* close(const char* open, const char* from) {
        if (m_table.empty()) {
            int depth = 1;
            for (const char* p = from; p - open < kScanLimit; ++p) {
                const char c = *p;
                if (c == '(') {
                    ++depth;
                } else if (c == ')') {
                    if (--depth == 0)
                        return p;
                } else if (c == '\0') {
                    return nullptr;
                }
            }
            build();
        }
        const std::ptrdiff_t match = m_table[static_cast<std::size_t>(open - m_text)];
        return match >= 0 ? m_text + match : nullptr;
    }
    const char* close(const char* open) { return close(open, open + 1); }

private:
    static constexpr std::ptrdiff_t kScanLimit = 512;

    void build() {
        const std::size_t length = std::strlen(m_text);
        m_table.assign(length, -1);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < length; ++i) {
            if (m_text[i] == '(') {
                open.push_back(i);
            } else if (m_text[i] == ')' && !open.empty()) {
                m_table[open.back()] = static_cast<std::ptrdiff_t>(i);
                open.pop_back();
            }
        }
    }

    const char* m_text;
    std::vector<std::ptrdiff_t> m_table;
};

// The state of one outermost expansion. Each kind of problem is logged once per expansion: a
// text that repeats a fault through re-expansion must not flood the error log.
struct QELENV::Expansion {
    int depth = 0;
    std::size_t budget = kWorkBudget;
    bool stopped = false;
    bool reportedParenthesis = false;
    bool reportedName = false;

    // Takes n characters of the budget; false (logged once) when it is spent.
    bool spend(std::size_t n, const char* text) {
        if (n <= budget && depth < kMaxDepth) {
            budget -= n;
            return true;
        }
        return overBudget(text);
    }
    bool overBudget(const char* text) {
        if (!stopped)
            errplog(4713, "expansion nested too deeply or too long: \"%30.30s...\"", text);
        stopped = true;
        return false;
    }
    // Applies the format letters to the value that ends buffer from position from on, within the
    // remaining budget, then takes what the value holds beyond the characters already paid for;
    // false (logged once) when it does not fit, and the caller drops the value.
    bool format(std::string& buffer, std::size_t from, const char* letters, std::size_t paid,
                const char* text) {
        if (!fmt_apply(buffer, from, letters, budget))
            return overBudget(text);
        const std::size_t size = buffer.size() - from;
        return spend(size > paid ? size - paid : 0, text);
    }
    void missingParenthesis(const char* text) {
        if (reportedParenthesis)
            return;
        reportedParenthesis = true;
        if (std::strlen(text) > 30)
            errplog(4713, "missing closing parenthesis: \"%30.30s...\"", text);
        else
            errplog(4713, "missing closing parenthesis: \"%s\"", text);
    }
    void unknownName(const char* name, std::size_t length) {
        if (reportedName)
            return;
        reportedName = true;
        errplog(4713, "\"%*.*s\" (%d)", static_cast<int>(length), static_cast<int>(length), name,
                static_cast<int>(length));
    }
};

namespace {

// A text that cannot be held (no memory, or longer than a string may be) ends the expansion.
void log_out_of_memory() {
    errplog(4713, "out of memory");
}

} // namespace

std::string QELENV::expand(const char* text) const {
    std::string out;
    if (text == nullptr || *text == '\0')
        return out;
    Expansion state;
    const std::size_t length = std::strlen(text);
    out.reserve(length + 64);
    multiple_reader_guard guard(lock());
    try {
        expandText(state, text, length, out);
    } catch (const std::bad_alloc&) {
        log_out_of_memory();
        out.clear();
    } catch (const std::length_error&) {
        log_out_of_memory();
        out.clear();
    }
    return out;
}

const char* QELENV::expandRef(std::string& out, const char* p) const {
    if (p == nullptr)
        return p;
    multiple_reader_guard guard(lock());
    return expandRefHeld(out, p);
}

const char* QELENV::expandRefHeld(std::string& out, const char* p) const {
    Expansion state;
    try {
        ParenMatcher parens(p);
        return expandRefIn(state, parens, p, out);
    } catch (const std::bad_alloc&) {
        log_out_of_memory();
    } catch (const std::length_error&) {
        log_out_of_memory();
    }
    return p + std::strlen(p);
}

const char* QELENV::expandRef(std::string& out, const char* p, ReadCache& cache) const {
    if (p == nullptr)
        return p;
    // A simple reference: $NAME, or $(NAME) with blanks before the name.
    const char* name = p;
    if (*p == '(') {
        ++name;
        while (is_white(*name))
            ++name;
    }
    const ScannedName scanned = scan_name(name);
    if (scanned.end == name || (*p == '(' && *scanned.end != ')')) {
        cache.hold(*this);
        return expandRefHeld(out, p);
    }
    const auto length = static_cast<std::size_t>(scanned.end - name);
    // The value is appended as the expansion of the reference appends it.
    const auto append = [&](std::optional<std::string_view> value) {
        Expansion state;
        if (!value)
            state.unknownName(name, length);
        else if (state.spend(value->size(), name))
            out += *value;
    };
    try {
        if (!cache.m_hold)
            cache.follow(*this);
        if (const ReadCache::Entry* entry = cache.find(name, length, scanned.hash)) {
            countLookup(entry->set);
            append(entry->set ? std::optional(cache.valueOf(*entry, length)) : std::nullopt);
        } else {
            cache.hold(*this);
            const EnvOne* variable = lookup(name, length, scanned.hash);
            const std::optional<std::string_view> value =
                variable != nullptr ? std::optional(valueOf(*variable)) : std::nullopt;
            append(value);
            cache.add(name, length, scanned.hash, value);
        }
    } catch (const std::bad_alloc&) {
        cache.clear();
        log_out_of_memory();
        return p + std::strlen(p);
    } catch (const std::length_error&) {
        cache.clear();
        log_out_of_memory();
        return p + std::strlen(p);
    }
    return *p == '(' ? scanned.end + 1 : scanned.end;
}

int QELENV::expandTo(std::string& destination, const char* text) const {
    destination = expand(text);
    return 0;
}

const char* QELENV::expandRefTo(std::string& destination, const char* p) const {
    destination.clear();
    return expandRef(destination, p);
}

void QELENV::expandText(Expansion& state, const char* text, std::size_t length,
                        std::string& out) const {
    if (!state.spend(length, text)) {
        out.append(text, length);
        return;
    }
    ++state.depth;
    ParenMatcher parens(text);
    const char* const end = text + length;
    const char* p = text;
    while (p < end) {
        // The pieces between references are short: a plain loop beats a library search here.
        const char* marker = p;
        while (marker < end && *marker != m_marker)
            ++marker;
        out.append(p, static_cast<std::size_t>(marker - p));
        if (marker == end)
            break;
        if (marker[1] == m_marker) {
            out += m_marker;
            p = marker + 2;
        } else if (marker[1] == '\0') {
            out += m_marker;
            break;
        } else {
            p = expandRefIn(state, parens, marker + 1, out);
        }
    }
    --state.depth;
}

const char* QELENV::expandRefIn(Expansion& state, ParenMatcher& parens, const char* p,
                                std::string& out) const {
    if (p[0] == '(' && p[1] == '(')
        return reexpand(state, parens, p, out);
    if (p[0] != '(')
        return bareName(state, p, p, out);
    // White space and names hold no parenthesis, so both are read before the closing one is
    // known: most references close right behind the name.
    const char* inner = p + 1;
    while (is_white(*inner))
        ++inner;
    const ScannedName name = scan_name(inner);
    const char* close = *name.end == ')' ? name.end : parens.close(p, name.end);
    if (close == nullptr) {
        state.missingParenthesis(p);
        return bareName(state, p, p + 1, out);
    }
    if (inner == close)
        return close + 1;
    if (*inner == '\\') {
        append_escape(inner + 1, close, out);
        return close + 1;
    }
    return nameForm(state, p, inner, name.end, name.hash, close, out);
}

void QELENV::appendValue(Expansion& state, const char* name, std::size_t length, std::uint32_t hash,
                         std::string& out) const {
    const EnvOne* entry = lookup(name, length, hash);
    if (entry == nullptr) {
        state.unknownName(name, length);
        return;
    }
    const std::string_view value = valueOf(*entry);
    if (state.spend(value.size(), name))
        out += value;
}

// $NAME; afterMarker is the character behind the marker, name where the name starts (behind an
// unclosed parenthesis it is the character after it).
const char* QELENV::bareName(Expansion& state, const char* afterMarker, const char* name,
                             std::string& out) const {
    const ScannedName scanned = scan_name(name);
    const char* end = scanned.end;
    if (end == name) {
        const char c = *afterMarker;
        if (c == '\0') {
            out += m_marker;
            return afterMarker;
        }
        if (c != '(' && c != m_marker)
            out += m_marker;
        out += c;
        return afterMarker + 1;
    }
    appendValue(state, name, static_cast<std::size_t>(end - name), scanned.hash, out);
    return end;
}

// $(NAME), $(NAME:fmt) and $(NAME:fmt-default) between open and close; the name runs from inner
// to end and has the given hash.
const char* QELENV::nameForm(Expansion& state, const char* open, const char* inner, const char* end,
                             std::uint32_t hash, const char* close, std::string& out) const {
    if (end == inner) {
        // No name: the parenthesis stands for itself and the rest is copied as it is.
        out += '(';
        return open + 1;
    }
    const std::size_t length = static_cast<std::size_t>(end - inner);
    // The format letters never read a ')', so they end inside the parentheses by themselves.
    const char* format = *end == ':' ? end + 1 : nullptr;
    // The value is read in place: the reader lock is held for the whole expansion.
    const EnvOne* entry = lookup(inner, length, hash);
    const std::string_view value = entry != nullptr ? valueOf(*entry) : std::string_view();
    if (format != nullptr && (entry == nullptr || is_blank(value))) {
        const char* q = fmt_skip(format);
        while (q < close && is_white(*q))
            ++q;
        if (q < close && *q == '-') {
            const std::string text(q + 1, close);
            std::string result;
            expandText(state, text.c_str(), text.size(), result);
            if (!result.empty() && state.format(result, 0, format, result.size(), inner))
                out += result;
            return close + 1;
        }
    }
    if (entry == nullptr) {
        state.unknownName(inner, length);
        return close + 1;
    }
    if (format == nullptr) {
        if (state.spend(value.size(), inner))
            out += value;
        return close + 1;
    }
    // The letters work on the value where it is appended: no copy of it is made.
    const std::size_t from = out.size();
    out += value;
    if (!state.format(out, from, format, 0, inner))
        out.resize(from);
    return close + 1;
}

// $((text) n :fmt): the text expanded again while it holds the marker, at most n times.
const char* QELENV::reexpand(Expansion& state, ParenMatcher& parens, const char* open,
                             std::string& out) const {
    const char* outerClose = parens.close(open);
    const char* innerClose = parens.close(open + 1);
    if (outerClose == nullptr || innerClose == nullptr) {
        state.missingParenthesis(open);
        return outerClose != nullptr ? outerClose + 1 : open + 1;
    }
    if (innerClose == open + 2)
        return outerClose + 1;
    std::string text(open + 2, innerClose);
    const char* q = innerClose + 1;
    while (q < outerClose && is_white(*q))
        ++q;
    long long count = 0;
    for (; q < outerClose && *q >= '0' && *q <= '9'; ++q)
        if (count <= kMaxRepeats)
            count = count * 10 + (*q - '0');
    const int repeats = count >= 1 && count <= kMaxRepeats ? static_cast<int>(count) : kMaxRepeats;
    const void* colon = std::memchr(q, ':', static_cast<std::size_t>(outerClose - q));

    for (int i = 0; i < repeats && text.find(m_marker) != std::string::npos; ++i) {
        std::string next;
        expandText(state, text.c_str(), text.size(), next);
        text = std::move(next);
    }
    if (colon == nullptr ||
        state.format(text, 0, static_cast<const char*>(colon) + 1, text.size(), open))
        out += text;
    return outerClose + 1;
}
