#pragma once
// Runs a piece of a test under ordinary file permissions: in a forked child that gives up root
// (user and group 65534) when the tests run as root, so that a directory without write
// permission really refuses deletions. The directories the child uses must be open to others.

#include <climits>
#include <functional>

namespace testsupport {

// The value body returns in the child, or INT_MIN when the child could not run or died.
int RunUnprivileged(const std::function<int()>& body);

} // namespace testsupport
