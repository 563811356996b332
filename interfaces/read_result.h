#pragma once
// ReadResult<T>: what a read gives: a value (which may itself stand for "nothing found", as an
// empty text or a null selection does), or a failure of the read (logged where it happened). The
// value cannot be had without naming what a failure means where it is read (valueOr), and the
// result must not be dropped, so a failed read is never taken for an empty one by accident.

#include <optional>
#include <utility>

template <class T> class [[nodiscard]] ReadResult {
public:
    // A read that failed.
    static ReadResult Failed() { return ReadResult(std::nullopt); }
    // A read that gave the value.
    static ReadResult Of(T value) { return ReadResult(std::optional<T>(std::move(value))); }

    bool failed() const noexcept { return !m_value.has_value(); }
    // The value read; whenFailed for a failed read.
    T valueOr(T whenFailed) const& { return m_value ? *m_value : std::move(whenFailed); }
    T valueOr(T whenFailed) && { return m_value ? std::move(*m_value) : std::move(whenFailed); }

private:
    explicit ReadResult(std::optional<T> value) : m_value(std::move(value)) {}

    std::optional<T> m_value;
};
