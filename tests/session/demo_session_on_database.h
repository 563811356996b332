#pragma once
// Test support of the tests that work in a session of the demo user: the database made with the
// demo configuration and the demo user logged in on its ini file. Fixtures that need more in the
// database before the login override SetUp and call LogInDemo themselves.

#include "session/login_on_database.h"

#include <cstdio>

namespace logintest {

class DemoSessionOnDatabase : public LoginOnDatabase {
protected:
    explicit DemoSessionOnDatabase(bool oracle = false) : LoginOnDatabase(oracle) {}
    void SetUp() override {
        MakeDatabase(true);
        LogInDemo();
    }
    // The session goes before the database's key file setting.
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }
    // Logs the demo user in a new session on the made database's ini file and removes the error
    // log, so that a test reads only what it caused.
    void LogInDemo() {
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), 0);
        std::remove("errlog.err");
    }

    CComPtr<CVANTRELUser> m_session;
};

} // namespace logintest
