#include "script/subst_func_list.h"

#include "base/error_log.h"
#include "base/memory_stream.h"
#include "base/text_compare.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// The warning about an unknown call shows at most this many characters from the sign on.
constexpr std::size_t kWarnedCharacters = 20;
// A value refused for a line that is then run, and how much of its call the log line shows.
constexpr int kRefusedValue = 4714;
constexpr std::size_t kLoggedCharacters = 200;

// Two function names are the same when they are equally long and equal without regard to case,
// "/" and "\" counting as equal.
bool same_name(const char* a, const char* b) {
    const std::size_t length = std::strlen(a);
    return std::strlen(b) == length && pathnicmp(a, b, static_cast<int>(length)) == 0;
}

const char* name_of(const SubstFunc& func) {
    const char* name = func.name();
    return name != nullptr ? name : "";
}

unsigned char fold(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

// The first up to eight characters of a text (ASCII letters in lower case) packed in one word,
// the first in the lowest byte; a NUL ends them. available is how many characters the text
// holds before its NUL, when known to be eight or more.
std::uint64_t head_word(const char* text, std::size_t length, std::size_t available = 0) {
    if (length >= 8 && available >= 8) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHigh = 0x8080808080808080;
        std::uint64_t word;
        std::memcpy(&word, text, 8);
        if constexpr (std::endian::native == std::endian::little) {
            // The bytes from 'A' to 'Z' (high bit clear) get 0x20 added, all eight at once.
            const std::uint64_t low = word & ~kHigh;
            const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;
            const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
            return word | ((fromA & ~pastZ & ~word & kHigh) >> 2);
        }
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < length && i < 8 && text[i] != '\0'; ++i)
        word |= std::uint64_t{fold(text[i])} << (8 * i);
    return word;
}

// The bucket of the calls and prefixes whose first two characters (folded, packed by head_word)
// are those of head.
std::size_t bucket_of(std::uint64_t head) {
    return static_cast<std::size_t>((head & 0xff) * 31 + (head >> 8 & 0xff)) & 0xff;
}

// True when the text begins with the folded characters; the text's NUL ends the comparison.
bool begins_with(const char* text, const std::string& folded) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (fold(text[i]) != static_cast<unsigned char>(folded[i]))
            return false;
    }
    return true;
}

} // namespace

// A call prefix up to a NUL, ASCII letters in lower case.
SubstFuncList::Prefix SubstFuncList::prefixOf(std::string_view text) {
    std::string folded;
    for (const char c : text) {
        if (c == '\0')
            break;
        folded += static_cast<char>(fold(c));
    }
    Prefix prefix;
    const std::size_t length = std::min<std::size_t>(folded.size(), 8);
    prefix.head = head_word(folded.c_str(), length);
    prefix.mask = length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    prefix.rest = folded.substr(length);
    return prefix;
}

bool SubstFuncList::beginsWithPrefix(std::uint32_t at, const char* call,
                                     std::uint64_t callHead) const {
    const auto [first, count] = m_prefixRanges[at];
    for (std::uint32_t i = first; i < first + count; ++i) {
        const Prefix& prefix = m_prefixes[i];
        // A full head holds no NUL, so a call that matches it has eight characters before the
        // rest.
        if ((callHead & prefix.mask) == prefix.head &&
            (prefix.rest.empty() || begins_with(call + 8, prefix.rest)))
            return true;
    }
    return false;
}

SubstFuncList::SubstFuncList(ISession* user, bool quiet) : m_quiet(quiet), m_user(user) {}

SubstFuncList::~SubstFuncList() = default;

std::optional<std::string> SubstFuncList::Substitute(void* context, const char* text) {
    return Substitute(context, text, SubstLineKind::Text);
}

std::optional<std::string> SubstFuncList::Substitute(void* context, const char* text,
                                                     SubstLineKind kind) {
    SubstLineQuoting quoting(kind);
    const bool asText = kind == SubstLineKind::Text;
    if (text == nullptr)
        return std::nullopt;
    const char* const end = text + std::strlen(text);
    const QELENV* environment = m_user != nullptr ? &m_user->GetEnvironment() : nullptr;
    std::string out;
    // References and calls tend to grow the text: a quarter more saves most passes a second
    // block.
    const auto length = static_cast<std::size_t>(end - text);
    out.reserve(length + length / 4);
    // An accepted call makes a result even when it inserts nothing.
    bool accepted = false;
    const char* p = text;
    // The environment's reader lock, when a reference needs it, is kept until a function is
    // offered a call: a function may change the environment.
    try {
        while (p < end) {
            const char c = *p;
            if (c == '$' && environment != nullptr) {
                if (asText) {
                    p = environment->expandRef(out, p + 1, m_readCache);
                } else {
                    std::string value;
                    const char* const reference = p;
                    p = environment->expandRef(value, p + 1, m_readCache);
                    const std::string_view written(reference,
                                                   static_cast<std::size_t>(p - reference));
                    // A "$" that is no reference stays the configured text's own character.
                    if (value == written) {
                        out += value;
                        quoting.Configured(value);
                    } else {
                        appendValue(out, value, written, quoting);
                    }
                }
            } else if (c == '#' || c == '@') {
                m_readCache.release();
                if (substituteCall(context, c, p + 1, end, p, out, quoting)) {
                    accepted = true;
                } else {
                    warnUnknown(context, p, end);
                    out += c;
                    quoting.Configured(std::string_view(&c, 1));
                    ++p;
                }
            } else {
                // The run stops at the next sign or at the text's terminating NUL.
                const std::size_t run = 1 + std::strcspn(p + 1, "$#@");
                out.append(p, run);
                quoting.Configured(std::string_view(p, run));
                p += run;
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the text built so far is the result.
    }
    m_readCache.release();
    if (out.empty() && !accepted)
        return std::nullopt;
    return out;
}

bool SubstFuncList::appendValue(std::string& out, std::string_view value, std::string_view written,
                                const SubstLineQuoting& quoting) {
    std::string reason;
    if (std::optional<std::string> data = quoting.Value(value, &reason)) {
        out += *data;
        return true;
    }
    // The line is never used: the reference or call stays as written and counts as failed.
    ++m_failedCalls;
    // The value itself is not shown: it may hold the line breaks it was refused for.
    errplog(kRefusedValue, "%.*s: its value %s: the line is not run",
            static_cast<int>(std::min<std::size_t>(written.size(), kLoggedCharacters)),
            written.data(), reason.c_str());
    out += written;
    return false;
}

bool SubstFuncList::substituteCall(void* context, char sign, const char* call, const char* end,
                                   const char*& next, std::string& out, SubstLineQuoting& quoting) {
    const std::uint64_t callHead = head_word(call, 8, static_cast<std::size_t>(end - call));
    for (const std::uint32_t at : m_candidates[bucket_of(callHead)]) {
        if (!beginsWithPrefix(at, call, callHead))
            continue;
        int consumed = 0;
        const bool syntax = m_resultIsSyntax[at];
        SubstResult result;
        {
            // The function substitutes the values of a syntax result for the line being made.
            const SubstLineKind outer = m_resultKind;
            m_resultKind = syntax ? quoting.kind() : SubstLineKind::Text;
            struct Restore {
                SubstLineKind& kind;
                SubstLineKind outer;
                ~Restore() { kind = outer; }
            } restore{m_resultKind, outer};
            result = m_functions[at]->Substitute(context, call, &consumed);
        }
        if (result.outcome == SubstResult::Outcome::Declined)
            continue;
        // A count beyond the text would lead the walk past its end.
        const std::ptrdiff_t rest = end - call;
        next = call + std::clamp<std::ptrdiff_t>(consumed, 0, rest);
        if (result.outcome == SubstResult::Outcome::Failed) {
            // The call stays as written: what it stands for could not be had.
            ++m_failedCalls;
            out += sign;
            out.append(call, next);
            return true;
        }
        if (result.outcome == SubstResult::Outcome::Replaced) {
            std::size_t length = result.text.size();
            // A hash call's result loses the blanks that pad it (a field's value in its
            // column's width); a control character it gives (an escape's tab) is its text.
            if (sign == '#') {
                while (length > 0 && result.text[length - 1] == ' ')
                    --length;
            }
            if (quoting.kind() == SubstLineKind::Text) {
                out.append(result.text, 0, length);
            } else if (syntax) {
                // Syntax of the line: its own quotes open and close data as the configured
                // text's do.
                const std::string_view text = std::string_view(result.text).substr(0, length);
                out += text;
                quoting.Configured(text);
            } else {
                appendValue(out, std::string_view(result.text).substr(0, length),
                            std::string_view(call - 1, static_cast<std::size_t>(next - (call - 1))),
                            quoting);
            }
        }
        return true;
    }
    return false;
}

void SubstFuncList::warnUnknown(void* context, const char* sign, const char* end) const {
    if (m_quiet)
        return;
    // The width is the length of the text after the sign, the text shown starts at the sign.
    const std::size_t rest = static_cast<std::size_t>(end - (sign + 1));
    const bool cut = rest > kWarnedCharacters;
    const int n = static_cast<int>(cut ? kWarnedCharacters : rest);
    // With a folder the warning names it and is always written; else only under a test level.
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const char* folder = wd != nullptr ? wd->getFolderName() : "";
    if (*folder != '\0') {
        if (cut)
            errplog(4712, "(%s)%-*.*s... ??", folder, n, n, sign);
        else
            errplog(4712, "(%s)%-*.*s ??", folder, n, n, sign);
        return;
    }
    if (m_user == nullptr || m_user->GetEnvironment().GetTestLevel() == 0)
        return;
    if (cut)
        errplog(4712, "%-*.*s... ??", n, n, sign);
    else
        errplog(4712, "%-*.*s ??", n, n, sign);
}

int SubstFuncList::dumpUsage(FILE* stream) {
    if (stream == nullptr)
        return DumpToFile("substfun.tmp", [this](FILE* own) { dumpUsage(own); }) == 0 ? 0 : -1;
    for (const std::unique_ptr<SubstFunc>& func : m_functions)
        func->usage(stream);
    return 0;
}

int SubstFuncList::add(std::unique_ptr<SubstFunc>& func) {
    if (!func)
        return -1;
    const char* name = name_of(*func);
    for (const std::unique_ptr<SubstFunc>& present : m_functions) {
        if (same_name(name_of(*present), name))
            return 1;
    }
    const auto at = static_cast<std::uint32_t>(m_functions.size());
    std::vector<std::string_view> texts = func->callPrefixes();
    if (texts.empty())
        texts.emplace_back();
    std::vector<Prefix> prefixes;
    for (const std::string_view text : texts)
        prefixes.push_back(prefixOf(text));
    m_functions.reserve(m_functions.size() + 1);
    m_prefixRanges.reserve(m_prefixRanges.size() + 1);
    m_prefixes.reserve(m_prefixes.size() + prefixes.size());
    m_prefixRanges.emplace_back(static_cast<std::uint32_t>(m_prefixes.size()),
                                static_cast<std::uint32_t>(prefixes.size()));
    m_resultIsSyntax.reserve(m_resultIsSyntax.size() + 1);
    m_resultIsSyntax.push_back(func->resultIsSyntax());
    m_functions.push_back(std::move(func));
    // A prefix of two characters or more has one bucket; a shorter one is put into every bucket.
    for (Prefix& prefix : prefixes) {
        const bool everywhere = (prefix.mask & 0xff00) == 0;
        for (std::size_t c = 0; c < m_candidates.size(); ++c) {
            std::vector<std::uint32_t>& bucket = m_candidates[c];
            if ((everywhere || bucket_of(prefix.head) == c) &&
                (bucket.empty() || bucket.back() != at))
                bucket.push_back(at);
        }
        m_prefixes.push_back(std::move(prefix));
    }
    return 0;
}

int SubstFuncList::contains(const char* name) const {
    if (name == nullptr || *name == '\0')
        return 0;
    for (const std::unique_ptr<SubstFunc>& present : m_functions) {
        if (same_name(name_of(*present), name))
            return 1;
    }
    return 0;
}
