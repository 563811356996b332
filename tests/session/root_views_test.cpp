/*
 * Checks how a session finds its root view and what it then does with it. Each case logs in, adds
 * view components to the session's configuration, sets environment variables and calls the method
 * under test, whose result is read back from the environment or from the client's recorded calls.
 * The web and the Windows role keep their root view in separate variables, ROOTVIEW_WEB and
 * ROOTVIEW_WIN, and follow different rules when no candidate is defined.
 */
#include "script/evaluate_text.h"
#include "script/vtl_db_wd.h"
#include "session/views_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using viewtest::AddViewComponent;
using viewtest::SetViewAttribute;

class RootViews : public viewtest::ViewsOnDatabase {
protected:
    // A logged-in session whose configuration defines the views.
    CComPtr<CVANTRELUser> WithViews(const std::vector<std::string>& views,
                                    const std::string& options = "") {
        // The views are added to the configuration of a session that is already logged in, so the
        // login itself does not see them.
        CComPtr<CVANTRELUser> session = LoggedIn(options);
        for (const std::string& view : views)
            EXPECT_NE(AddViewComponent(*session, view), nullptr) << view;
        return session;
    }
};

TEST_F(RootViews, ViewExistsOnlyForDefinedViews) {
    // This session has not gone through LoggedIn, and it answers false instead of failing.
    CComPtr<CVANTRELUser> before = Session(m_made.ini_file);
    EXPECT_FALSE(before->ViewExists("DocList"));
    CComPtr<CVANTRELUser> session = WithViews({"DocList"});
    struct Case {
        const char* name;
        bool exists;
    } const kCases[] = {
        {"DocList", true}, {"Other", false}, {"", false}, {"   ", false}, {nullptr, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(session->ViewExists(c.name), c.exists) << (c.name ? c.name : "(null)");
}

// The candidates are tried in the order user's view, group's view, default view, WebRootView,
// RootView. In the third case neither UserView nor GroupView is defined, so DefaultView is taken
// although WebRootView is defined too. If none is defined, the variable ends up empty.
TEST_F(RootViews, WebRootViewIsTheFirstDefinedCandidate) {
    struct Case {
        const char* user;
        const char* group;
        const char* fallback;
        std::vector<std::string> defined;
        const char* want;
    } const kCases[] = {
        {"UserView", "GroupView", "", {"GroupView", "WebRootView"}, "GroupView"},
        {"UserView", "GroupView", "", {"UserView", "GroupView"}, "UserView"},
        {"UserView", "GroupView", "DefaultView", {"DefaultView", "WebRootView"}, "DefaultView"},
        {"UserView", "GroupView", "DefaultView", {"WebRootView"}, "WebRootView"},
        {"", "", "", {"RootView", "WebRootView"}, "WebRootView"},
        {"", "", "", {"RootView"}, "RootView"},
        {"UserView", "GroupView", "DefaultView", {"Unrelated"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        // The login publishes the user's and the active group's choices.
        Run(std::string("UPDATE VTL_USER SET ROOTVIEW_WEB = '") + c.user +
            "' WHERE UPPER(USERID) = 'DEMO'");
        Run(std::string("UPDATE USER_GROUP SET ROOTVIEW_WEB = '") + c.group +
            "' WHERE QELKEY = (SELECT ACTIVE_GROUP FROM VTL_USER WHERE UPPER(USERID) = 'DEMO')");
        CComPtr<CVANTRELUser> session = WithViews(c.defined);
        QELENV& environment = session->GetEnvironment();
        // Makes sure the group's choice has reached the environment; otherwise the cases that skip
        // it would prove nothing.
        EXPECT_EQ(session->GetEnvString("RootView_Web_Group"), c.group);
        environment.put((std::string("RootView_Web_Default=") + c.fallback).c_str());
        // The old value must be overwritten in each case, even when the result is empty as in the
        // last one.
        environment.put("ROOTVIEW_WEB=Stale");
        session->SetWebRootView();
        EXPECT_EQ(session->GetEnvString("ROOTVIEW_WEB"), c.want);
    }
}

// A preset that names no defined view is dropped in favour of RootViewQXV5 and then RootView. With
// nothing defined the result is RootViewQXV5 all the same, where the web rule gives an empty text.
TEST_F(RootViews, WinRootViewKeepsADefinedPreset) {
    struct Case {
        const char* preset; // null: unset
        std::vector<std::string> defined;
        const char* want;
    } const kCases[] = {
        {"MyView", {"MyView", "RootViewQXV5"}, "MyView"},
        {"Gone", {"RootViewQXV5", "RootView"}, "RootViewQXV5"},
        {"Gone", {"RootView"}, "RootView"},
        {nullptr, {"RootView"}, "RootView"},
        {"", {}, "RootViewQXV5"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        CComPtr<CVANTRELUser> session = WithViews(c.defined);
        // Null leaves the variable as the login left it, whereas an empty preset is put as an
        // empty value.
        if (c.preset != nullptr)
            session->GetEnvironment().put((std::string("ROOTVIEW_WIN=") + c.preset).c_str());
        session->SetWinRootView();
        EXPECT_EQ(session->GetEnvString("ROOTVIEW_WIN"), c.want);
    }
}

TEST_F(RootViews, GuiViewExistAsksTheSessionsViews) {
    CComPtr<CVANTRELUser> session = WithViews({"DocList"});
    VTL_DB_WD context;
    context.setCU(session);
    // Blanks around the name are ignored, and a number as argument gives FALSE, not an error.
    scripttest::ExpectCases(&context, {
                                          {"GuiViewExist(\"DocList\")", "TRUE"},
                                          {"GuiViewExist(\"  DocList \")", "TRUE"},
                                          {"GuiViewExist(\"Other\")", "FALSE"},
                                          {"GuiViewExist(\"\")", "FALSE"},
                                          {"GuiViewExist(1)", "FALSE"},
                                      });
    // Without a context there is no session to ask, and the answer is FALSE.
    scripttest::ExpectCases(nullptr, {{"GuiViewExist(\"DocList\")", "FALSE"}});
}

// The folder bar and the folder structure on the root view of the session's role: the result and
// the argument of the "ShowFolderStructure" command sent (none: nothing sent).
TEST_F(RootViews, FolderBarAndStructureFollowTheRootView) {
    struct Attribute {
        const char* path;
        const char* name;
        const char* value;
    };
    struct Case {
        const char* label;
        bool web;
        std::vector<std::string> components;
        std::vector<Attribute> attributes;
        bool structure; // ShowFolderStructure, else ShowFolderBar
        LONG want;
        const char* sent;
    };
    // The bar sends the root view's name and the given number, "Start 3". The structure sends the
    // GUIViewName of the root view's Win2 component, but only in the web role: with the same
    // "Tree" attribute the Windows role sends "NavigationContainer  3". An empty attribute is used
    // as it is and gives " 3", while a missing Win2 falls back to NavigationContainer. A missing
    // header stops the sending: the Windows bar returns E_VTL_NOTFOUND, the web structure 0.
    // Without a root view the bar fails, but the web structure still sends the fallback.
    const Case kCases[] = {
        {"win bar", false, {"Start/Header"}, {}, false, 7, "Start 3"},
        {"win bar without header", false, {"Start"}, {}, false, E_VTL_NOTFOUND, nullptr},
        {"win bar without root view", false, {}, {}, false, E_FAIL, nullptr},
        {"win structure",
         false,
         {"Start/Header"},
         {{"Start/Win2", "GUIViewName", "Tree"}},
         true,
         7,
         "NavigationContainer  3"},
        {"web bar", true, {"Start/Header"}, {}, false, 7, "Start 3"},
        {"web structure",
         true,
         {"Start/Header"},
         {{"Start/Win2", "GUIViewName", "Tree"}},
         true,
         7,
         "Tree 3"},
        {"web structure empty name",
         true,
         {"Start/Header"},
         {{"Start/Win2", "GUIViewName", ""}},
         true,
         7,
         " 3"},
        {"web structure without Win2",
         true,
         {"Start/Header"},
         {},
         true,
         7,
         "NavigationContainer  3"},
        {"web structure without header", true, {"Start"}, {}, true, 0, nullptr},
        {"web structure without root view", true, {}, {}, true, 7, "NavigationContainer  3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        CComPtr<CVANTRELUser> session = WithViews(c.components, c.web ? "-web" : "");
        for (const Attribute& a : c.attributes)
            EXPECT_TRUE(SetViewAttribute(*session, a.path, a.name, a.value));
        // The other role's variable names another view, which must not be taken.
        AddViewComponent(*session, "Other/Header");
        QELENV& environment = session->GetEnvironment();
        environment.put(c.web ? "ROOTVIEW_WEB=Start" : "ROOTVIEW_WIN=Start");
        // Other has a header too, so reading the wrong variable would send "Other 3" for a bar
        // even in a case that expects nothing.
        environment.put(c.web ? "ROOTVIEW_WIN=Other" : "ROOTVIEW_WEB=Other");
        // Drops the calls recorded up to here, so that only those of the method under test are
        // compared.
        m_client->ClearCalls();
        // The client's answer of 7 comes back as the method's result, which tells a sent command
        // from a code the method formed itself.
        m_client->ScriptNumber("Command", 7);
        EXPECT_EQ(c.structure ? session->ShowFolderStructure(3) : session->ShowFolderBar(3),
                  c.want);
        const auto calls = m_client->CallsOf("Command");
        using Sent = std::vector<std::vector<std::string>>;
        Sent sent;
        for (const auto& call : calls)
            sent.push_back(call.args);
        // Both methods use the same command name, so the bar and the structure differ only in the
        // second argument.
        const Sent want = c.sent ? Sent{{"ShowFolderStructure", c.sent}} : Sent{};
        EXPECT_EQ(sent, want);
    }
}

} // namespace
