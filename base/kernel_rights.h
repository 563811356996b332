#pragma once
// KernelRights: a scoped guard on a session's kernel-rights counter
// (ISessionIdentity::GetKernelRightsCounter). While one lives the record rights checks of that
// session grant everything. Guards nest; a null counter makes a guard that does nothing.

#include <atomic>

class KernelRights {
public:
    explicit KernelRights(std::atomic<int>* counter);
    virtual ~KernelRights();
    KernelRights(const KernelRights&) = delete;
    KernelRights& operator=(const KernelRights&) = delete;

private:
    std::atomic<int>* m_counter;
};
