// The session's kernel-rights mode: the counter of living KernelRights guards.
#include "session/kernel_rights.h"

#include "session/vantrel_user.h"

KernelRights::KernelRights(std::atomic<int>* counter) : m_counter(counter) {
    if (m_counter != nullptr)
        ++*m_counter;
}

KernelRights::~KernelRights() {
    if (m_counter != nullptr)
        --*m_counter;
}

bool CVANTRELUser::HasKernelRights() const {
    return m_kernelRightsCounter.load() != 0;
}
