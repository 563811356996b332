#pragma once
// SubstitutionResult: what a run of a text through the session's normal substitution list gives: a
// text, no text, or a failure (a call in it needed a read or write that failed, logged). The text
// cannot be read without naming what a failure means where it is read: textOr takes the value a
// failure stands for, and the result must not be dropped.

#include <optional>
#include <string>
#include <utility>

class [[nodiscard]] SubstitutionResult {
public:
    // A substitution in which a call failed.
    static SubstitutionResult Failed() { return SubstitutionResult(std::nullopt, true); }
    // A substitution that gave the text, or no text.
    static SubstitutionResult Of(std::optional<std::string> text) {
        return SubstitutionResult(std::move(text), false);
    }

    bool failed() const noexcept { return m_failed; }
    // The text (none when the list gave none); whenFailed for a failed substitution.
    std::optional<std::string> textOr(std::optional<std::string> whenFailed) const& {
        return m_failed ? std::move(whenFailed) : m_text;
    }
    std::optional<std::string> textOr(std::optional<std::string> whenFailed) && {
        return m_failed ? std::move(whenFailed) : std::move(m_text);
    }

private:
    SubstitutionResult(std::optional<std::string> text, bool failed)
        : m_text(std::move(text)), m_failed(failed) {}

    std::optional<std::string> m_text;
    bool m_failed;
};
