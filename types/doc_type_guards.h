#pragma once
// The guards of the "#(DTY...)" forms against definitions that refer to themselves: the flag of
// a DTYID form being evaluated and the stack of (record id, symbol text) pairs of the DTY forms
// being evaluated. Both are per thread, so sessions on several threads neither see each other's
// evaluations as recursion nor change each other's stack; each guard gives its mark back when
// it goes.

#include <string>

namespace types {

// Holds the DTYID flag while it lives, unless another DTYID form of the thread holds it.
class DtyIdGuard {
public:
    DtyIdGuard();
    ~DtyIdGuard();
    DtyIdGuard(const DtyIdGuard&) = delete;
    DtyIdGuard& operator=(const DtyIdGuard&) = delete;

    // False when the flag was held already: the form is evaluated inside itself.
    bool Held() const { return m_held; }

private:
    bool m_held;
};

// Pushes the pair (the symbol cut to 255 characters) while it lives, unless the thread's stack
// holds it already.
class DtyStackGuard {
public:
    DtyStackGuard(int recordId, const std::string& symbol);
    ~DtyStackGuard();
    DtyStackGuard(const DtyStackGuard&) = delete;
    DtyStackGuard& operator=(const DtyStackGuard&) = delete;

    // False when the pair was on the stack already: the symbol is evaluated inside itself.
    bool Pushed() const { return m_pushed; }

private:
    bool m_pushed;
};

} // namespace types
