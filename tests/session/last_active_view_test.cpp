// The session's last active view with the scripted client and a stand-in view: the setting that
// switches it off, the view texts it takes, the client's confirmation, the folder it compares,
// and the one notification that focuses an inserted record.
#include "session/last_active_view.h"

#include "interfaces/view_base_interface.h"
#include "platform/com/object_handles.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/scripted_client.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ScriptedClient;

// A view of a folder (none: Folder fails), registered under a handle as the client registers its
// views; it counts the references the server takes and gives back.
class FolderView : public testsupport::ViewDouble {
public:
    explicit FolderView(IVantrelFolder* folder)
        : m_folder(folder), m_handle(platform::com::RegisterObjectHandle(
                                static_cast<IViewBase*>(this), kViewHandleKind)) {}
    ~FolderView() { platform::com::RevokeObjectHandle(m_handle); }
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override { return static_cast<ULONG>(--references); }
    HRESULT get_Folder(IVantrelFolder** pVal) override {
        if (m_folder == nullptr)
            return E_FAIL;
        *pVal = m_folder;
        return S_OK;
    }
    std::string Text() const {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(m_handle));
        return text;
    }
    LONG Handle() const { return m_handle; }

    LONG references = 0;

private:
    IVantrelFolder* m_folder;
    LONG m_handle;
};

class LastActiveView : public testing::Test {
protected:
    // A new session with the setting (none: unset).
    void NewSession(std::optional<const char*> setting = std::nullopt) {
        m_session = testsupport::WithClient(m_client);
        if (setting)
            m_session->GetEnvironment().put(
                (std::string("SetFocusOnNewElement=") + *setting).c_str());
    }
    LastActiveViewBeforeInsert& Last() { return m_session->GetLastActiveView(); }
    // The focus notifications as "<action> <view text> <record id>", then forgotten.
    std::vector<std::string> Told() {
        std::vector<std::string> told;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            told.push_back(call.args.at(0) + " " + call.args.at(1) + " " + call.args.at(2));
        m_client->ClearCalls();
        return told;
    }

    testsupport::FolderDouble m_folder{"Documents", "QEL.DOC"};
    FolderView m_view{&m_folder};
    CComPtr<ScriptedClient> m_client;
    CComPtr<CVANTRELUser> m_session;
};

TEST_F(LastActiveView, TheSettingSwitchesItOff) {
    struct Case {
        std::optional<const char*> setting;
        bool on;
    };
    const Case kCases[] = {
        {std::nullopt, true}, {"", true},    {"  ", true},         {"TRUEX", true},
        {"true", true},       {"7", true},   {"0", false},         {"false", false},
        {"FALSE", false},     {"no", false}, {"4294967296", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.setting.value_or("(unset)"));
        NewSession(c.setting);
        m_client->ScriptNumber("Command", 1);
        Last().Remember(m_view.Text().c_str());
        EXPECT_EQ(m_client->CallsOf("Command").size(), c.on ? 1u : 0u);
        EXPECT_EQ(Last().NotifyInserted(u"DOCUMENTS", 5), c.on);
        EXPECT_EQ(Told(), c.on ? std::vector<std::string>{"1024 " + m_view.Text() + " 5"}
                               : std::vector<std::string>{});
        // Read once: a later change has no effect in the session.
        m_session->GetEnvironment().put(c.on ? "SetFocusOnNewElement=0" : "SetFocusOnNewElement=1");
        m_client->ScriptNumber("Command", 1);
        Last().Remember(m_view.Text().c_str());
        EXPECT_EQ(Last().NotifyInserted(u"Documents", 6), c.on);
        Told();
    }
    EXPECT_EQ(m_view.references, 0) << "no reference taken or given back";
}

TEST_F(LastActiveView, OnlyAViewTheClientConfirmsIsTaken) {
    NewSession();
    // The client is asked with the view in the place of the folder.
    m_client->ScriptNumber("Command", 1);
    Last().Remember(m_view.Text().c_str());
    const auto asked = m_client->CallsOf("Command");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args, (std::vector<std::string>{"CheckViewPointer", ""}));
    EXPECT_EQ(asked[0].objects,
              (std::vector<const void*>{static_cast<IViewBase*>(&m_view), nullptr, nullptr}));
    m_client->ClearCalls();

    FolderView untitled{nullptr};
    testsupport::FolderDouble nameless{std::nullopt, ""};
    FolderView anonymous{&nameless};
    char lower[16];
    std::snprintf(lower, sizeof lower, "%lx", static_cast<unsigned long>(m_view.Handle()));
    struct Case {
        const char* name;
        std::string text;
        std::optional<LONG> answer; // of "CheckViewPointer"; none: not asked
        bool kept;
    };
    const Case kCases[] = {
        {"confirmed", m_view.Text(), 1, true},
        {"any answer but 0", m_view.Text(), -1, true},
        {"lower-case digits", lower, 1, true},
        {"not confirmed", m_view.Text(), 0, false},
        {"a view without folder", untitled.Text(), 1, false},
        {"a folder without name", anonymous.Text(), 1, false},
        {"empty", "", std::nullopt, false},
        {"zero", "0", std::nullopt, false},
        {"negative", "-1A", std::nullopt, false},
        {"no hexadecimal", "12G4", std::nullopt, false},
        {"a prefix", "0x1A", std::nullopt, false},
        {"blanks around", " " + m_view.Text(), std::nullopt, false},
        {"30 digits", std::string(30, '1'), std::nullopt, false},
        {"no view of that handle", "7FFFFFF0", std::nullopt, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            m_client->ScriptNumber("Command", *c.answer);
        Last().Remember(c.text.c_str());
        EXPECT_EQ(m_client->CallsOf("Command").size(), c.answer ? 1u : 0u);
        EXPECT_EQ(Last().NotifyInserted(u"Documents", 9), c.kept);
        Told();
    }
    EXPECT_EQ(m_view.references, 0);
}

TEST_F(LastActiveView, AnInsertIntoTheViewsFolderIsToldOnce) {
    NewSession();
    m_client->ScriptNumber("Command", 1);
    Last().Remember(m_view.Text().c_str());
    EXPECT_FALSE(Last().NotifyInserted(u"OTHER", 3)) << "another folder";
    EXPECT_FALSE(Last().NotifyInserted(nullptr, 3));
    EXPECT_TRUE(Told().empty());
    EXPECT_TRUE(Last().NotifyInserted(u"dOcUmEnTs", 4)) << "in any letter case";
    EXPECT_EQ(Told(), std::vector<std::string>{"1024 " + m_view.Text() + " 4"});
    EXPECT_FALSE(Last().NotifyInserted(u"DOCUMENTS", 5)) << "forgotten";

    // A new remember forgets the view before it, whatever comes of it.
    m_client->ScriptNumber("Command", 1);
    Last().Remember(m_view.Text().c_str());
    Last().Remember("");
    EXPECT_FALSE(Last().NotifyInserted(u"DOCUMENTS", 6));
    // Without a client nothing is confirmed.
    m_session->SetUserInteraction(nullptr);
    Last().Remember(m_view.Text().c_str());
    EXPECT_FALSE(Last().NotifyInserted(u"DOCUMENTS", 7));
    EXPECT_EQ(m_view.references, 0);
}

} // namespace
