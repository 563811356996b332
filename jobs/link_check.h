#pragma once
// The database's cycle check of a new element link (the stored function qel_recursive_check521)
// and the named lock of the database that keeps the check and the insert of one link apart from
// those of every other session and process. The session's thread; the lock is shared with every
// process that forms the same name.

#include "base/swmrg.h"

#include <string>

struct ISession;

namespace jobs {

// The values of one check, as they will stand in the new row: the child's key first.
struct LinkCheckValues {
    std::string childKey;
    std::string parentKey;
    std::string relationshipId;
    std::string position;
};

// Results of CheckLink.
inline constexpr int kLinkMayBeMade = 0;
inline constexpr int kLinkExists = 1;
inline constexpr int kLinkWouldCycle = 6;
inline constexpr int kLinkCheckFailed = 30;

// Runs the check on a temporary connection of the connection handle, each value handed to its
// parameter as it is. A one-character answer "1" gives kLinkExists, "2" kLinkWouldCycle, any other
// kLinkMayBeMade. A failed call, an empty or a longer answer gives kLinkCheckFailed after two
// error-log lines (3331): the answer with the product's title and version, then the call text.
int CheckLink(ISession* session, int connectionHandle, const LinkCheckValues& values);

// Holds the write access of the link lock of the session's database (its server and database
// names) for its life, waiting for it as long as it takes. A lock that cannot be made (logged by
// the lock) leaves the link unguarded.
class LinkLock {
public:
    explicit LinkLock(ISession* session);
    LinkLock(const LinkLock&) = delete;
    LinkLock& operator=(const LinkLock&) = delete;

    // The lock's name for the database: "_VTL_LINK_" and 16 hexadecimal digits of the server
    // and database names, upper-cased.
    static std::string NameFor(const std::string& server, const std::string& database);

private:
    CSWMRG m_lock;
    single_writer_guard m_guard;
};

} // namespace jobs
