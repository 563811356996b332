#pragma once
// The lock that one import of a package holds while it tests whether the package was imported
// before, loads its staging tables and makes its import folder record: a named mutex of the
// database (its location) and the elements staging table, shared by every process and session.
// Any thread; the handle belongs to its holder.

#include "platform/os/named_mutex.h"

#include <memory>
#include <string>

struct ISession;

// The held lock; null when another import of the package in that database holds it (or the
// mutex cannot be made: then nothing could tell a second import apart either, and the import is
// refused as well).
std::unique_ptr<platform::os::NamedMutex> LockPackageImport(ISession& session,
                                                            const std::string& stagingTable);
