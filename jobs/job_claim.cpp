// A job's claim: whether the job server it names on this computer has ended.
#include "jobs/job_claim.h"

#include "platform/os/last_error.h"
#include "platform/os/process.h"

#include <cerrno>
#include <climits>

namespace jobs {

namespace {

// The computer of a claim and its process id (0 when the claim has no such form).
struct Claim {
    std::string computer;
    long pid = 0;
};

Claim Split(const std::string& text) {
    const std::string claim = text.substr(0, text.find_last_not_of(' ') + 1);
    const std::size_t point = claim.rfind('.');
    if (point == std::string::npos || point == 0 || point + 1 == claim.size() ||
        claim.find_first_not_of("0123456789", point + 1) != std::string::npos ||
        claim.size() - point - 1 > 9)
        return {};
    return {claim.substr(0, point), std::stol(claim.substr(point + 1))};
}

} // namespace

bool ClaimOfEndedServer(const std::string& claim, const std::string& ownClaim) {
    const Claim held = Split(claim);
    const Claim own = Split(ownClaim);
    if (held.pid <= 0 || own.pid <= 0 || held.computer != own.computer || held.pid == own.pid)
        return false;
    // Only a process that surely does not exist counts as ended: a process of another user, or
    // a failure to ask, keeps the job as it is.
    const HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(held.pid));
    if (process != nullptr) {
        CloseHandle(process);
        return false;
    }
    return GetLastError() == static_cast<DWORD>(ESRCH);
}

} // namespace jobs
