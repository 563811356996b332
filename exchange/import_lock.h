#pragma once
// The locks of a package's import, named mutexes of the database (its location) and the elements
// staging table, shared by every process and session: the one an import holds while it tests
// whether the package was imported before, loads its staging tables and makes its import folder
// record, and the one an element import holds while it imports from the staging tables, so that
// each step with an effect outside them runs in one session. Any thread; the handle belongs to
// its holder.

#include "platform/os/named_mutex.h"

#include <memory>
#include <string>

struct ISession;

// The held lock; null when another import of the package in that database holds it (or the
// mutex cannot be made: then nothing could tell a second import apart either, and the import is
// refused as well).
std::unique_ptr<platform::os::NamedMutex> LockPackageImport(ISession& session,
                                                            const std::string& stagingTable);

// The held lock of the element import from that staging table; null when another session (or
// another call of this one) holds it, or the mutex cannot be made.
std::unique_ptr<platform::os::NamedMutex> LockElementImport(ISession& session,
                                                            const std::string& stagingTable);
