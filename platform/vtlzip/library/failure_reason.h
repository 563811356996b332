#pragma once
// Why the last call of an entry of the archive library on this thread failed: the entry, file or
// archive concerned and what went wrong, in words. Kept per thread, so that calls on other
// threads do not mix their reasons.

#include <string>

namespace vtlzip {

// Forgets the reason of an earlier call; each entry does so when it is called.
void ClearFailure();
// Keeps the reason (UTF-8, as names are on disk) and returns result, for "return Failed(...)".
int Failed(int result, std::string reason);
// The reason kept on this thread; empty when the last call did not fail.
const std::string& LastFailure();
// The reason of an archive that libzip could not open, from libzip's error code.
std::string OpenReason(const std::string& archive, int zipError);

} // namespace vtlzip
