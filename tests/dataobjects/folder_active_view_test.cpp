// The client view a menu command starts from, as the folder hands it to the session's last active
// view, and the folder data sync that focuses a record inserted into that view's folder.
#include "dataobjects/vantrel_folder.h"

#include "dataobjects/folder_com_fixture.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/object_handles.h"
#include "session/vantrel_user.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kInsert = 2;

// A client view of the folder, registered under a handle as the client registers its views.
class FolderView : public testsupport::ViewDouble {
public:
    explicit FolderView(IVantrelFolder* folder)
        : m_folder(folder), m_handle(platform::com::RegisterObjectHandle(
                                static_cast<IViewBase*>(this), kViewHandleKind)) {}
    ~FolderView() { platform::com::RevokeObjectHandle(m_handle); }
    HRESULT get_Folder(IVantrelFolder** pVal) override {
        *pVal = m_folder;
        m_folder->AddRef();
        return S_OK;
    }
    // The view as the client writes it into a record's "..ActiveViewPtr".
    std::string Text() const {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(m_handle));
        return text;
    }

private:
    IVantrelFolder* m_folder;
    LONG m_handle;
};

class FolderActiveView : public foldercom::LoggedInFolder {
protected:
    // Runs a menu command on a new record of the session's folder that carries the view.
    void CommandFromView(CVANTRELUser& session, const FolderView& view) {
        CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
        ASSERT_NE(folder, nullptr);
        CComPtr<IRecordBuffer> record;
        ASSERT_EQ(folder->CreateBuffer(&record), S_OK);
        ASSERT_EQ(record->SetValue(CComVariant(u"..ActiveViewPtr"),
                                   CComVariant(std::string_view(view.Text()))),
                  S_OK);
        MenuCommandDesc desc;
        desc.group = "";
        desc.command = "___Probe";
        desc.argument = "";
        const LONG id = session.GetMenuCommands()->RegisterCommand(desc, 0);
        ASSERT_EQ(folder->DoMenuCommandRec(record, nullptr, nullptr, id), S_OK);
    }
    // A row inserted into the table, carried to the session's folder as the data sync does.
    LONG InsertAndSync(CVANTRELUser& session, int key) {
        Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE) VALUES (" + std::to_string(key) +
            ", 'New')");
        CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
        const std::string where = "QELKEY = " + std::to_string(key);
        folder->DBDataSyncOneCheck("DEMO_DOCUMENT", kInsert, where);
        folder->DBDataSyncOne("DEMO_DOCUMENT", kInsert, where);
        CComPtr<IVantrelSelection> selection;
        LONG id = 0;
        EXPECT_EQ(folder->CreateSelection(&selection), S_OK);
        selection->And(CComBSTR(std::string_view(where)));
        EXPECT_EQ(selection->DoUpdate(), S_OK);
        EXPECT_EQ(selection->GetRecId(0, &id), S_OK);
        return id;
    }
    // The client's focus notifications (1024) as "<view text> <record id>".
    std::vector<std::string> Focused() {
        std::vector<std::string> told;
        for (const auto& call : m_client->CallsOf("NotifyAction"))
            if (call.args.at(0) == "1024")
                told.push_back(call.args.at(1) + " " + call.args.at(2));
        return told;
    }
    size_t ViewChecks() { return m_client->CallsOf("Command").size(); }
};

TEST_F(FolderActiveView, AnInsertAfterAMenuCommandFocusesTheRecordInTheViewOnce) {
    CComPtr<IVantrelFolder> documents;
    ASSERT_EQ(m_session->GetFolder(CComBSTR(u"DEMO_DOCUMENT"), &documents), S_OK);
    FolderView view(documents);
    m_client->ClearCalls();
    m_client->ScriptNumber("Command", 1);
    CommandFromView(*m_session, view);
    const auto checks = m_client->CallsOf("Command");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].args, (std::vector<std::string>{"CheckViewPointer", ""}));
    EXPECT_EQ(checks[0].objects.at(0), static_cast<const void*>(static_cast<IViewBase*>(&view)));

    const LONG id = InsertAndSync(*m_session, 5001);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Focused(), std::vector<std::string>{view.Text() + " " + std::to_string(id)});
    m_client->ClearCalls();
    InsertAndSync(*m_session, 5002);
    EXPECT_TRUE(Focused().empty()) << "the view is forgotten after one notification";
}

TEST_F(FolderActiveView, TheWebServerRoleRemembersNoView) {
    CComPtr<CVANTRELUser> web = LoggedIn("-web");
    ASSERT_NE(web.p, nullptr);
    CComPtr<IVantrelFolder> documents;
    ASSERT_EQ(web->GetFolder(CComBSTR(u"DEMO_DOCUMENT"), &documents), S_OK);
    FolderView view(documents);
    m_client->ClearCalls();
    m_client->ScriptNumber("Command", 1);
    CommandFromView(*web, view);
    EXPECT_EQ(ViewChecks(), 0u);
    InsertAndSync(*web, 5003);
    EXPECT_TRUE(Focused().empty());
    documents.Release();
    web.Release();
}

} // namespace
