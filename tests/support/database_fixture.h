#pragma once
// A fresh database made by the set-up tool's library function in a temporary directory of its
// own, for tests that need the database. While it lives, VANTREL_KEYFILE names its key file (the
// tests run one per process, so the process environment is theirs).

#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <string>

namespace testsupport {

class TestDatabase {
public:
    // An Oracle database (provider OraOLEDB.Oracle) when oracle is set, else an MS SQL one.
    explicit TestDatabase(bool oracle = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The folder holding the database, "vantrel.ini" and "vantrel.key".
    const std::filesystem::path& folder() const { return m_dir.path(); }
    const tools::DatabaseSetupResult& setup() const { return m_setup; }
    const std::string& login() const { return m_setup.login; }
    const std::string& password() const { return m_setup.password; }
    // "Provider=SQLOLEDB;Data Source=...;Initial Catalog=...;User ID=...;Password=..." (for
    // Oracle "Provider=OraOLEDB.Oracle;Data Source=...;User ID=...;Password=...").
    std::string ConnectString() const;

private:
    TempDir m_dir;
    tools::DatabaseSetupResult m_setup;
};

} // namespace testsupport
