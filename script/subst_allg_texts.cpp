// subst_ALLG's texts: "subst" (a session variable's value, substituted), "Tx:" (a text id of the
// dictionaries with a default) and "statusdesc:" (a status's display name). Their recursion
// guards belong to the calling thread.
#include "base/error_log.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/qelenv.h"
#include "script/subst_allg_call.h"
#include "script/subst_status.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest variable name of "subst" and the longest argument of "Tx:".
constexpr std::size_t kMaxVariableName = 31;
// The limit is tested before the leading "#" is added, so an argument of 766 characters passes and
// one of 767 fails the call.
constexpr std::size_t kMaxTextIdArgument = 766;

// The variables whose values "subst" is substituting on this thread, the innermost last.
thread_local std::vector<std::string> t_variables;
// Set while a "Tx:" call, and a "statusdesc:" call, runs on this thread.
thread_local bool t_textIdBusy = false;
// Separate from the flag of "Tx:", so a "statusdesc:" call may run inside a "Tx:" call and the
// other way round; just a call inside its own kind is refused.
thread_local bool t_statusNameBusy = false;

// Holds a flag for one scope, so each early return of the caller clears it. The destructor writes
// false instead of restoring the old value, so the flag must be tested before a Busy is made.
class Busy {
public:
    explicit Busy(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Busy() { m_flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
};

// Pairs one push with one pop. Objects must end in reverse order of creation, which local
// variables guarantee; a copy would pop a second entry, hence no copying.
class VariableInUse {
public:
    explicit VariableInUse(const std::string& name) { t_variables.push_back(name); }
    ~VariableInUse() { t_variables.pop_back(); }
    VariableInUse(const VariableInUse&) = delete;
    VariableInUse& operator=(const VariableInUse&) = delete;
};

bool variable_in_use(const std::string& name) {
    return std::any_of(t_variables.begin(), t_variables.end(), [&](const std::string& used) {
        return used.size() == name.size() && pathicmp(used.c_str(), name.c_str()) == 0;
    });
}

// The terminator counts as an end, which stops the scan in allg_variable at the end of the text.
// The range from tab to carriage return takes in the line breaks.
bool ends_name(char c) {
    return c == '\0' || c == ':' || c == ')' || c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// Looks the name up in the session's environment and substitutes the value found, not the name.
SubstResult allg_variable(AllgCall& call, int) {
    const char* name = skipspace(call.after);
    if (*name == ':')
        name = skipspace(name + 1);
    const char* end = name;
    // A longer name is cut, not refused: of 40 characters the first 31 are looked up.
    while (!ends_name(*end) && static_cast<std::size_t>(end - name) < kMaxVariableName)
        ++end;
    const std::string variable(name, end);
    // Skips what is left of a cut name and blanks before the colon. Without a colon or parenthesis
    // this points at the terminator. It is set before the checks below, so a declined call has it
    // too.
    call.formatAt = end + std::strcspn(end, ":)");
    if (call.session == nullptr)
        return SubstResult::declined();
    const std::optional<std::string> value = call.session->GetEnvironment().get(variable.c_str());
    if (!value)
        return SubstResult::declined();
    // If A's value asks for B and B's value asks for A, the stack holds A and B when A comes up
    // again, and the innermost call is declined.
    if (variable_in_use(variable)) {
        errplog(4713, "#(subst:%s): recursive definition!", variable.c_str());
        return SubstResult::declined();
    }
    // Must come after the test above, or the name would find itself, and must live until the
    // substitution below has returned.
    const VariableInUse inUse(variable);
    std::optional<std::string> substituted = call.substitute(*value);
    if (!substituted)
        return SubstResult::declined();
    return SubstResult::replaced(std::move(*substituted));
}

// "#(Tx:TxJOBS500:-default)": the dictionary's text of the id, or "#TxJOBS500->default" when the
// id is unknown. The id and the default may hold calls and references.
SubstResult allg_text_id(AllgCall& call, int) {
    if (call.close == nullptr) {
        call.fail("#(Tx:...) needs () ! ");
        return SubstResult::declined();
    }
    if (t_textIdBusy) {
        call.fail("recursive use of #(Tx:...) not allowed! ");
        return SubstResult::declined();
    }
    const std::string argument = call.textTo(call.after);
    if (argument.size() > kMaxTextIdArgument) {
        call.fail("argument too long ! ");
        return SubstResult::declined();
    }
    if (call.session == nullptr)
        return SubstResult::declined();
    // Covers both expansions and the substitution between them, so a "Tx:" call inside the
    // argument or the dictionary's text meets the test above.
    const Busy busy(t_textIdBusy);
    const std::optional<std::string> ids =
        take_heap_text(call.session->ExpandUtexTexts(("#" + argument).c_str()));
    if (!ids)
        return SubstResult::declined();
    // Without working data there is no context to substitute in, so the environment's own
    // expansion takes over.
    const std::optional<std::string> substituted =
        call.wd != nullptr
            ? call.substitute(*ids)
            : std::optional<std::string>(call.session->GetEnvironment().expand(ids->c_str()));
    if (!substituted)
        return SubstResult::declined();
    // The substitution may have produced new ids, so the texts are expanded again. No result here
    // becomes an empty replacement, while no result of the first expansion declines the call.
    std::string text =
        take_heap_text(call.session->ExpandUtexTexts(substituted->c_str())).value_or("");
    const std::size_t defaultAt = text.find(":-");
    if (defaultAt != std::string::npos) {
        // A leading "#" marks an id that was not resolved, so its default stays visible. Otherwise
        // the default is dropped: "Jobs:-none" becomes "Jobs".
        if (text.starts_with('#'))
            text.replace(defaultAt, 2, "->");
        else
            text.erase(defaultAt);
    }
    return SubstResult::replaced(text);
}

SubstResult allg_status_name(AllgCall& call, int) {
    if (call.close == nullptr) {
        call.fail("#(statusdesc:...) needs () ! ");
        return SubstResult::declined();
    }
    if (t_statusNameBusy) {
        call.fail("recursive use of #(statusdesc:...) not allowed! ");
        return SubstResult::declined();
    }
    // Set before the argument is substituted, since that is where a nested "statusdesc:" call
    // would run.
    const Busy busy(t_statusNameBusy);
    const std::string argument = call.textTo(call.after);
    if (empty(argument.c_str())) {
        call.fail("#(statusdesc:...) needs Argument! ");
        return SubstResult::declined();
    }
    // The argument may itself hold calls; their result, less leading blanks, is the key of the
    // status.
    const std::optional<std::string> key = call.substitute(argument);
    if (!key || key->empty() || call.session == nullptr)
        return SubstResult::declined();
    const char* name = call.session->GetStatus()->GetStatusNameByKey(skipspace(key->c_str()));
    if (name == nullptr || *name == '\0')
        return SubstResult::declined();
    return SubstResult::replaced(name);
}
