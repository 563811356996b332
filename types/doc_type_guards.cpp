/*
 * Marks running evaluations in two thread-local variables: each constructor tests and sets its
 * mark, and the destructor takes back only what its own constructor set, so a refused inner guard
 * leaves the outer mark standing.
 */
#include "types/doc_type_guards.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace types {

namespace {

// The part of a symbol text that tells two evaluations apart.
constexpr std::size_t kSymbolLength = 255;

thread_local bool t_dtyIdActive = false;
thread_local std::vector<std::pair<int, std::string>> t_dtyStack;

} // namespace

DtyIdGuard::DtyIdGuard() : m_held(!t_dtyIdActive) {
    t_dtyIdActive = true;
}

DtyIdGuard::~DtyIdGuard() {
    if (m_held)
        t_dtyIdActive = false;
}

DtyStackGuard::DtyStackGuard(int recordId, const std::string& symbol) {
    std::pair<int, std::string> entry(recordId, symbol.substr(0, kSymbolLength));
    m_pushed = std::find(t_dtyStack.begin(), t_dtyStack.end(), entry) == t_dtyStack.end();
    if (m_pushed)
        t_dtyStack.push_back(std::move(entry));
}

DtyStackGuard::~DtyStackGuard() {
    // The last entry is this guard's own only while guards end in reverse order of their making,
    // as scoped locals do.
    if (m_pushed)
        t_dtyStack.pop_back();
}

} // namespace types
