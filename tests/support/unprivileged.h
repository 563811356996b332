#pragma once
// Runs a piece of a test under ordinary file permissions: in a forked child that gives up root
// (user and group 65534, and the further groups given) when the tests run as root, so that a
// directory without write permission really refuses deletions. The directories the child uses
// must be open to others.

#include <climits>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The value body returns in the child, or INT_MIN when the child could not run or died.
int RunUnprivileged(const std::function<int()>& body, const std::vector<gid_t>& groups = {});

} // namespace testsupport
