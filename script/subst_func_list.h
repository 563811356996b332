#pragma once
// SubstFuncList: an ordered list of substitution functions of one session, which it owns, and
// the one-pass substitution of a text through them (dollar references through the session's
// environment, hash and at calls through the functions). A list runs on its caller's thread
// without a lock of its own (a pass reads simple references from the list's copies of the
// environment's values while the environment is unchanged, and holds the environment's reader
// lock for the others, never while a function runs); it belongs to its session and must not be
// used by two threads at once.

#include "script/env_read_cache.h"
#include "script/subst_func.h"
#include "script/subst_line_quote.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ISession;

class SubstFuncList {
public:
    // A quiet list never warns about a call that no function accepts.
    SubstFuncList(ISession* user, bool quiet);
    virtual ~SubstFuncList();
    SubstFuncList(const SubstFuncList&) = delete;
    SubstFuncList& operator=(const SubstFuncList&) = delete;

    // The substituted copy of text for the context (handed to the functions unchanged). Plain
    // text is copied; "$" starts a reference of the session's environment; "#" and "@" offer the
    // call behind them to the functions in list order, the first that accepts wins (a "#" result
    // loses its trailing blanks, control characters stay; an "@" result is kept whole). A call that
    // no function accepts keeps its sign and is copied as written (error log 4712, see below). None
    // for a null text or when nothing at all was produced; an accepted call that inserts nothing
    // still gives a (possibly empty) text. A call that a function failed stays as written, sign
    // and all, and is counted (failedCalls). Throws nothing: when memory runs out the text built
    // so far is the result.
    virtual std::optional<std::string> Substitute(void* context, const char* text);
    // The same for a line of the kind that is then run: each value a reference or call inserts
    // enters the line as data of its syntax (script/subst_line_quote.h). A value the line cannot
    // carry is refused: error log 4714 with the reason, the call stays as written and counts as
    // failed (failedCalls), so the line is never used.
    std::optional<std::string> Substitute(void* context, const char* text, SubstLineKind kind);
    // Calls usage of every function in list order with the stream; with a null stream writes to
    // "substfun.tmp" in the current directory instead (-1 when it cannot be opened). 0.
    virtual int dumpUsage(FILE* stream);

    // Appends the function: 0, and the list owns it (func is emptied); 1 when a function of the
    // same name is already there (length equal, case and "/" against "\" ignored), func keeps
    // it; -1 for no function.
    int add(std::unique_ptr<SubstFunc>& func);
    // 1 when a function of that name (compared as in add) is in the list; 0 otherwise and for a
    // null or empty name.
    int contains(const char* name) const;

    ISession* getUser() const { return m_user; }
    // The kind of line that the result of the call being offered enters, for a function whose
    // result is syntax (SubstFunc::resultIsSyntax), which substitutes the values of its result
    // with it; Text for any other function and outside a call.
    SubstLineKind resultKind() const { return m_resultKind; }
    // The calls of all texts substituted so far that a function failed, those in the arguments
    // of other calls included: a caller compares the count before and after a text to learn
    // whether the text may be used.
    std::uint64_t failedCalls() const { return m_failedCalls; }

private:
    // Offers the call behind the sign to the functions; false when all declined.
    bool substituteCall(void* context, char sign, const char* call, const char* end,
                        const char*& next, std::string& out, SubstLineQuoting& quoting);
    // Appends the value as data of the line; false (logged, counted) when it is refused.
    bool appendValue(std::string& out, std::string_view value, std::string_view written,
                     const SubstLineQuoting& quoting);
    // The warning about a call that no function accepts (not for a quiet list); it names the
    // folder of a working-data context.
    void warnUnknown(void* context, const char* sign, const char* end) const;

    std::vector<std::unique_ptr<SubstFunc>> m_functions;
    // For each function in list order, whether its result is syntax of the line it enters.
    std::vector<bool> m_resultIsSyntax;
    SubstLineKind m_resultKind = SubstLineKind::Text;
    // A call prefix of a function, ASCII letters in lower case: its first eight characters
    // packed in one word (the first in the lowest byte) with the mask of the bytes they fill, and
    // the characters beyond them.
    struct Prefix {
        std::uint64_t head = 0;
        std::uint64_t mask = 0;
        std::string rest;
    };
    static Prefix prefixOf(std::string_view text);
    // Whether the call (its first eight characters packed as a prefix's head) begins with one of
    // the prefixes of the function at the position.
    bool beginsWithPrefix(std::uint32_t at, const char* call, std::uint64_t callHead) const;
    // The call prefixes of the functions, those of each function together in list order, and
    // for each function in list order the position of its first prefix and their number.
    std::vector<Prefix> m_prefixes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_prefixRanges;
    // The positions in list order of the functions that may accept a call, in buckets by the
    // call's first two characters (ASCII letters in lower case): each holds the functions with a
    // prefix that begins with two characters of the bucket and those with a shorter prefix or
    // none, each once.
    std::array<std::vector<std::uint32_t>, 256> m_candidates;
    // The environment's values read by the passes.
    QELENV::ReadCache m_readCache;
    std::uint64_t m_failedCalls = 0;
    const bool m_quiet;
    ISession* const m_user;
};
