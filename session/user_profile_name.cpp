/*
 * Expands the pattern in the session's environment and drops a result no longer than the prefix.
 */
#include "session/user_profile_name.h"

namespace session {

namespace {

constexpr char kPrefix[] = "USER:";

} // namespace

std::string UserProfileName(const QELENV& environment) {
    std::string name = environment.expand("USER:$(USERID:B)");
    // sizeof counts the terminating zero, so the limit is 5: "USER:" is cleared, "USER:A" stays.
    if (name.size() <= sizeof kPrefix - 1)
        name.clear();
    return name;
}

} // namespace session
