#include "script/subst_func_list.h"

#include "base/error_log.h"
#include "base/text_compare.h"
#include "interfaces/session.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The warning about an unknown call shows at most this many characters from the sign on.
constexpr std::size_t kWarnedCharacters = 20;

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

} // namespace

SubstFuncList::SubstFuncList(ISession* user, bool quiet) : m_quiet(quiet), m_user(user) {}

SubstFuncList::~SubstFuncList() = default;

std::optional<std::string> SubstFuncList::Substitute(void* context, const char* text) {
    if (text == nullptr)
        return std::nullopt;
    const char* const end = text + std::strlen(text);
    const QELENV* environment = m_user != nullptr ? &m_user->GetEnvironment() : nullptr;
    std::string out;
    out.reserve(static_cast<std::size_t>(end - text));
    // An accepted call makes a result even when it inserts nothing.
    bool accepted = false;
    const char* p = text;
    try {
        while (p < end) {
            const char c = *p;
            if (c == '$' && environment != nullptr) {
                p = environment->expandRef(out, p + 1);
            } else if (c == '#' || c == '@') {
                if (substituteCall(context, c, p + 1, end, p, out)) {
                    accepted = true;
                } else {
                    warnUnknown(context, p, end);
                    out += c;
                    ++p;
                }
            } else {
                // The run stops at the next sign or at the text's terminating NUL.
                const std::size_t run = 1 + std::strcspn(p + 1, "$#@");
                out.append(p, run);
                p += run;
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the text built so far is the result.
    }
    if (out.empty() && !accepted)
        return std::nullopt;
    return out;
}

bool SubstFuncList::substituteCall(void* context, char sign, const char* call, const char* end,
                                   const char*& next, std::string& out) {
    for (const std::unique_ptr<SubstFunc>& func : m_functions) {
        int consumed = 0;
        SubstResult result = func->Substitute(context, call, &consumed);
        if (result.outcome == SubstResult::Outcome::Declined)
            continue;
        // A count beyond the text would lead the walk past its end.
        const std::ptrdiff_t rest = end - call;
        next = call + std::clamp<std::ptrdiff_t>(consumed, 0, rest);
        if (result.outcome == SubstResult::Outcome::Replaced) {
            std::size_t length = result.text.size();
            if (sign == '#') {
                while (length > 0 && static_cast<unsigned char>(result.text[length - 1]) <= ' ')
                    --length;
            }
            out.append(result.text, 0, length);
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
    FILE* own = nullptr;
    if (stream == nullptr) {
        own = std::fopen("substfun.tmp", "w");
        if (own == nullptr)
            return -1;
        stream = own;
    }
    for (const std::unique_ptr<SubstFunc>& func : m_functions)
        func->usage(stream);
    if (own != nullptr)
        std::fclose(own);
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
    m_functions.push_back(std::move(func));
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
