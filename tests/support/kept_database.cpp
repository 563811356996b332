#include "support/kept_database.h"

#include <filesystem>

namespace testsupport {

namespace {

// Replaces the files of to (the file, -wal and -shm) with copies of those of from; where from has
// no such file, to is left without it.
void CopyDatabaseFiles(const std::string& from, const std::string& to) {
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(to + suffix);
        if (std::filesystem::exists(from + suffix))
            std::filesystem::copy_file(from + suffix, to + suffix);
    }
}

} // namespace

void KeepDatabaseFiles(const std::string& database, const std::string& kept) {
    CopyDatabaseFiles(database, kept);
}

void RestoreDatabaseFiles(const std::string& database, const std::string& kept) {
    CopyDatabaseFiles(kept, database);
}

} // namespace testsupport
