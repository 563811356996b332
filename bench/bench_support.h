#pragma once
// Set-up shared by the benchmarks: counts from the environment, a fresh database in a temporary
// folder (removed on destruction), a session on its default connection, and CPU clocks.

#include "session/vantrel_user.h"
#include "tools/database_setup.h"

#include <ctime>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>

namespace bench {

// The environment variable's value when it is a positive number, else fallback.
int CountFromEnv(const char* variable, int fallback);

// A database made by the set-up tool's library function in a new folder under /tmp; its key file
// becomes the process's VANTREL_KEYFILE. The folder and everything in it go on destruction.
struct TempDatabase {
    std::filesystem::path folder;
    tools::DatabaseSetupResult setup;

    explicit TempDatabase(tools::DatabaseSetup request = {});
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // A raw read-write connection to the file with the library's defaults and the server's
    // getdate(), which column defaults call; the caller closes it.
    sqlite3* OpenRaw() const;
    // Runs statements on a raw connection of their own.
    void Exec(const std::string& sql) const;
};

// The set-up request of a database with the demo user "demo".
tools::DatabaseSetup WithDemoUser();

// Creates table T (QELKEY DECIMAL(18,5) key, NAME, PRICE, CREATED) with the keys 1 to count.
void CreateRecordTable(const TempDatabase& database, int count);

// Reads the rows of table T with the keys 1 to count through select ("SELECT * FROM T WHERE
// QELKEY=?"), every column as a hand-written reader would: the floor of the record reads. False
// when a key has no row.
bool ReadRecordsByKey(sqlite3_stmt* select, int count);

// A session with the database's default connection (entry 0), as the login makes it.
CComPtr<CVANTRELUser> NewDefaultSession(const tools::DatabaseSetupResult& setup);

// A session of the demo user "DEMO" logged in on the database (its folder as VTLETC); null when
// the login fails.
CComPtr<CVANTRELUser> LoggedInDemoSession(const tools::DatabaseSetupResult& setup);

// Seconds of CPU used so far by the calling thread or the whole process, by clock.
double CpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID);

// Wall and CPU seconds of a measurement.
struct Duration {
    double wall = 0;
    double cpu = 0;
};

// The measurements of the run, by name.
std::map<std::string, Duration>& Durations();

} // namespace bench
