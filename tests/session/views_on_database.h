#pragma once
// Test support of the view tests: logins on the set-up tool's database (whose configuration holds
// "QEL:vuv" and its empty "GUIViews"), and view definitions added to a logged-in session's
// configuration as children of "GUIViews", with their own child components and attributes. They
// go into the session's own profile in memory and are not recorded for saving, so each session
// sees only its own.

#include "session/login_on_database.h"
#include "support/unrecorded_config.h"

#include <string>

namespace viewtest {

using testsupport::Unrecorded;

// The component at the path below "GUIViews" ("RootView", "RootView/Win2"), each missing part
// created in the session's own profile; null when the session has no configuration or a part
// cannot be made.
inline CConfigComponent* AddViewComponent(CVANTRELUser& session, const std::string& path) {
    return Unrecorded(session, [&](Configuration& configuration) {
        return testsupport::MakeComponentPath(configuration, "/QEL:vuv/GUIViews", path);
    });
}

// Sets the attribute of the component at the path (made when missing): true when set.
inline bool SetViewAttribute(CVANTRELUser& session, const std::string& path,
                             const std::string& name, const std::string& value) {
    return Unrecorded(session, [&](Configuration&) {
        CConfigComponent* component = AddViewComponent(session, path);
        return component != nullptr && component->SetAttributeValue(name, value, 0);
    });
}

class ViewsOnDatabase : public logintest::LoginOnDatabase {
protected:
    // A new session of the demo user, logged in with the start options ("-web" for the
    // web-server role).
    CComPtr<CVANTRELUser> LoggedIn(const std::string& options = "") {
        CComPtr<CVANTRELUser> session = Session(m_made.ini_file, options);
        EXPECT_EQ(Login(*session, "DEMO", m_made.demo_password), 0);
        return session;
    }
};

} // namespace viewtest
