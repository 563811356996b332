#pragma once
// Test support of the server module's tests: application objects made as a client makes them
// (the module's class factory), on a database that the set-up tool made with its demo user, with
// the registry store in the test's working directory.

#include "interfaces/vantrel_application_interface.h"
#include "login_on_database.h"
#include "platform/com/class_factory.h"
#include "session/server_module.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace logintest {

// Parameter: the Oracle personality when true. The database has the demo configuration when
// demoConfiguration is set.
class ApplicationOnDatabase : public LoginOnDatabase, public testing::WithParamInterface<bool> {
protected:
    explicit ApplicationOnDatabase(bool demoConfiguration = false)
        : LoginOnDatabase(GetParam()), m_demoConfiguration(demoConfiguration) {}
    void SetUp() override {
        MakeDatabase(m_demoConfiguration);
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VANTREL_REGISTRY");
        LoginOnDatabase::TearDown();
    }

    // A new application object from the module's class factory.
    static CComPtr<IVantrelApplication> NewApplication() {
        CComPtr<IClassFactory> factory;
        EXPECT_EQ(DllGetClassObject(CLSID_VantrelApplication, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
                  S_OK);
        CComPtr<IVantrelApplication> application;
        if (factory) {
            EXPECT_EQ(factory->CreateInstance(nullptr, IID_IVantrelApplication,
                                              reinterpret_cast<void**>(&application)),
                      S_OK);
        }
        return application;
    }
    // Start options that name the folder of the database's vantrel.ini, then extra.
    std::string Options(const std::string& extra = "") const {
        const std::string folder = std::filesystem::path(m_made.ini_file).parent_path().string();
        return "-DVTLETC='" + folder + "' " + extra;
    }
    // The demo user's session, logged in through GetUser.
    CComPtr<IVantrelUser> DemoSession(IVantrelApplication& application,
                                      const std::string& extra = "") {
        CComPtr<IVantrelUser> user;
        EXPECT_EQ(application.GetUser(B("demo"), B(m_made.demo_password), B(Options(extra)), &user),
                  S_OK);
        return user;
    }

private:
    bool m_demoConfiguration;
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace logintest
