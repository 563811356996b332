#include "base/kernel_rights.h"

KernelRights::KernelRights(std::atomic<int>* counter) : m_counter(counter) {
    if (m_counter != nullptr)
        ++*m_counter;
}

KernelRights::~KernelRights() {
    if (m_counter != nullptr)
        --*m_counter;
}
