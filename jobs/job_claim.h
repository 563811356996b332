#pragma once
// The claim a job server writes into a taken job's USERNAME, "<computer>.<process id>", read back:
// whether it names a job server of this computer that no longer runs, whose taken or running job
// nobody else will ever finish.

#include <string>

namespace jobs {

// True when the claim names the computer of ownClaim (this process's claim, same form) and a
// process id of which no process runs now. A claim of another computer, of a process that runs,
// or of another form is false.
bool ClaimOfEndedServer(const std::string& claim, const std::string& ownClaim);

} // namespace jobs
