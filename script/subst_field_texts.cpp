// subst_Field's texts: "subst:" (a session variable's value, substituted), "Tx:" (text ids
// replaced around a substitution) and the expressions "==" and "=".
#include "base/error_log.h"
#include "base/text_compare.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/expr_eval.h"
#include "script/format_letters.h"
#include "script/qelenv.h"
#include "script/subst_field_call.h"
#include "script/subst_scan.h"

#include <algorithm>
#include <cstring>

namespace {

// A "subst:" variable name is read up to this many characters.
constexpr std::size_t kMaxVariableName = 31;

// The NUL must end a name too, because the scan in field_variable may run on a text without a
// closing parenthesis.
bool ends_name(char c) {
    return c == '\0' || c == ' ' || c == ':' || c == ')';
}

// Pushes the variable for the object's life.
class VariableInUse {
public:
    VariableInUse(std::vector<std::string>& stack, const std::string& name) : m_stack(stack) {
        m_stack.push_back(name);
    }
    // Popping in the destructor keeps the stack balanced on every return and when the substitution
    // throws. The objects must end in the reverse order of their making, as nested locals do.
    ~VariableInUse() { m_stack.pop_back(); }
    VariableInUse(const VariableInUse&) = delete;
    VariableInUse& operator=(const VariableInUse&) = delete;

private:
    std::vector<std::string>& m_stack;
};

// Sets the counter for the object's life.
class TextIdCall {
public:
    // This is a flag and not a depth: the destructor sets 0 whatever the value was, so the object
    // may be made only while the counter is 0.
    explicit TextIdCall(int& counter) : m_counter(counter) { m_counter = 1; }
    ~TextIdCall() { m_counter = 0; }
    TextIdCall(const TextIdCall&) = delete;
    TextIdCall& operator=(const TextIdCall&) = delete;

private:
    int& m_counter;
};

} // namespace

SubstResult field_variable(FieldCall& call, int) {
    const char* name = skipspace(call.after);
    if (*name == ':')
        name = skipspace(name + 1);
    const char* end = name;
    // A longer name is cut at 31 characters; what is left of it, up to a colon, is skipped.
    while (!ends_name(*end) && static_cast<std::size_t>(end - name) < kMaxVariableName)
        ++end;
    const std::string variable(name, end);
    const char* limit = call.close != nullptr ? call.close : end + std::strlen(end);
    // The search stops at the closing parenthesis, so a colon later in the surrounding text is not
    // taken. "(subst:NAME:D10)" gives the name "NAME" and the format "D10".
    const char* colon = static_cast<const char*>(std::memchr(end, ':', limit - end));
    if (colon != nullptr)
        call.format.assign(colon + 1, limit);
    if (call.session == nullptr)
        return SubstResult::declined();
    const std::optional<std::string> value = call.session->GetEnvironment().get(variable.c_str());
    if (!value)
        return SubstResult::declined();
    std::vector<std::string>& stack = call.state.variables;
    // If A's value calls B and B's value calls A, the inner call for A finds it on the stack and
    // is declined, which ends the recursion.
    const bool inUse = std::any_of(stack.begin(), stack.end(), [&](const std::string& used) {
        return used.size() == variable.size() && pathicmp(used.c_str(), variable.c_str()) == 0;
    });
    if (inUse) {
        errplog(4713, "#(subst:%s): recursive definition!", variable.c_str());
        return SubstResult::declined();
    }
    // The push comes after the check, or the variable would find itself. The object needs a name,
    // as an unnamed temporary would pop at once.
    const VariableInUse pushed(stack, variable);
    std::optional<std::string> substituted = call.substitute(*value);
    if (!substituted)
        return SubstResult::declined();
    return SubstResult::replaced(std::move(*substituted));
}

SubstResult field_text_ids(FieldCall& call, int) {
    if (call.close == nullptr) {
        errplog(4719, "#(Tx:...) needs () ! ");
        return SubstResult::declined();
    }
    if (call.state.textIdCalls != 0) {
        errplog(4719, "recursive use of #(Tx:...) not allowed! ");
        return SubstResult::declined();
    }
    if (call.session == nullptr)
        return SubstResult::declined();
    const TextIdCall running(call.state.textIdCalls);
    // Ids are replaced before the substitution, so that its calls see the expanded texts, and once
    // more after it for ids that the substituted values bring in.
    const std::optional<std::string> ids =
        take_heap_text(call.session->ExpandUtexTexts(call.textTo(call.after).c_str()));
    const std::optional<std::string> substituted = call.substitute(ids.value_or(""));
    if (!substituted)
        return SubstResult::declined();
    return SubstResult::replaced(
        take_heap_text(call.session->ExpandUtexTexts(substituted->c_str())).value_or(""));
}

// "(== EXPR[:FMT])" and "(= EXPR[:FMT])": the text after the last colon is the format only when
// the format letters read it whole; otherwise the colon belongs to the expression.
SubstResult field_expression(FieldCall& call, int relations) {
    std::string expression = call.textTo(skipspace(call.after));
    const std::size_t colon = expression.rfind(':');
    if (colon != std::string::npos) {
        const char* format = expression.c_str() + colon + 1;
        const char* rest = fmt_skip(format);
        if (rest != nullptr && empty(rest)) {
            // The format is copied before the cut because it points into expression's buffer.
            call.format = format;
            expression.resize(colon);
        }
    }
    const std::optional<std::string> value =
        take_heap_text(relations != 0 ? expr_compileeval_varrela(call.wd, expression.c_str())
                                      : expr_compileeval(call.wd, expression.c_str()));
    // Only a missing value declines the call; an empty one is inserted as an empty text.
    if (!value)
        return SubstResult::declined();
    return SubstResult::replaced(*value);
}
