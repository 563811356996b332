#pragma once
// A SQLite database's files (the file, its -wal and its -shm) copied aside under another name and
// copied back, for the tests that run one session after another from the same database. The
// restored database stays the installation its set-up made, no copy of it.

#include <string>

namespace testsupport {

// The database's files as they are now, kept as the files of the name kept (a file that is not
// there is kept as none).
void KeepDatabaseFiles(const std::string& database, const std::string& kept);
// The database's files as KeepDatabaseFiles found them.
void RestoreDatabaseFiles(const std::string& database, const std::string& kept);

} // namespace testsupport
