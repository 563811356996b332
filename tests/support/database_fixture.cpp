/*
 * Creates the database on construction and points VANTREL_KEYFILE at its key file until
 * destruction, when the variable is removed, not set back to an earlier value.
 */
#include "support/database_fixture.h"

#include <cstdlib>

namespace testsupport {

TestDatabase::TestDatabase(bool oracle) {
    tools::DatabaseSetup setup;
    setup.folder = m_dir.path().string();
    setup.oracle = oracle;
    m_setup = tools::CreateDatabase(setup);
    setenv("VANTREL_KEYFILE", m_setup.key_file.c_str(), 1);
}

TestDatabase::~TestDatabase() {
    unsetenv("VANTREL_KEYFILE");
}

std::string TestDatabase::ConnectString() const {
    return m_setup.connect_string + ";User ID=" + m_setup.login + ";Password=" + m_setup.password;
}

} // namespace testsupport
