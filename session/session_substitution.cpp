// The session's variables and substitutions: a variable's text, and as heap texts the
// environment's "$" expansion and the three substitution lists run over a text for a working-data
// context.
#include "session/vantrel_user.h"

#include "base/heap_text.h"
#include "interfaces/subst_line_kind.h"

namespace {

// A heap copy of the text, an empty one included; null for none (or when memory runs out).
char* HeapText(const std::optional<std::string>& text) {
    char* copy = nullptr;
    if (text)
        str_append(&copy, text->c_str());
    return copy;
}

} // namespace

std::string CVANTRELUser::GetEnvString(const char* name) const {
    return m_environment.get(name).value_or("");
}

char* CVANTRELUser::SubstituteEnv(const char* text) const {
    return HeapText(m_environment.expand(text));
}

SubstitutionResult CVANTRELUser::SubstituteFunctions(VTL_DB_WD* context, const char* text) {
    return SubstituteFunctions(context, text, SubstLineKind::Text);
}

SubstitutionResult CVANTRELUser::SubstituteFunctions(VTL_DB_WD* context, const char* text,
                                                     SubstLineKind kind) {
    const std::uint64_t failedBefore = m_substFuncListNormal->failedCalls();
    std::optional<std::string> substituted = m_substFuncListNormal->Substitute(context, text, kind);
    if (m_substFuncListNormal->failedCalls() != failedBefore)
        return SubstitutionResult::Failed();
    return SubstitutionResult::Of(std::move(substituted));
}

char* CVANTRELUser::SubstituteDBSpec(VTL_DB_WD* context, const char* text) {
    return HeapText(m_substFuncListDBSpec->Substitute(context, text));
}

char* CVANTRELUser::SubstituteUtex(VTL_DB_WD* context, const char* text) {
    return HeapText(m_substFuncListUTex->Substitute(context, text));
}
