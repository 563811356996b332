#pragma once
// Test support of the view-definition tests: a session on a fresh database with its default
// connection and the database login, statements run on an ADO connection of its own (so views are
// created through the server personality, which keeps their texts), folders of the session and
// the definitions of folders on views.

#include "database/db_obj_def_view.h"
#include "database/session_on_database.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/connection.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace viewtest {

class ViewOnDatabase : public dbtest::SessionOnDatabase {
protected:
    // On an Oracle database when oracle is set, else on an MS SQL one.
    explicit ViewOnDatabase(bool oracle = false) : SessionOnDatabase(oracle) {}

    void SetUp() override {
        SessionOnDatabase::SetUp();
        CConnectionBase* entry = DefaultEntryWithLogin();
        // The first use of the entry finds the key procedure and the statement-list objects.
        CVantrelConnection handle(m_session.p, "QELDefaultConnection");
        ASSERT_TRUE(handle.Reconnect());
        entry->CheckSystemObjects(m_session.p, handle.GetADOConnection());
        m_connection = OpenOther();
    }

    void Run(const std::string& statement) {
        m_connection->Execute(CComBSTR(statement), nullptr, adCmdText | adExecuteNoRecords);
    }

    // The session's folder of that name (kept by the session), or null.
    CVantrelFolder* Folder(const char* name) { return m_session->GetFolderByName(name); }

    // The definition of the session's folder on a view, or null.
    CDBObjDefView* View(const char* name) {
        CVantrelFolder* folder = Folder(name);
        return folder ? dynamic_cast<CDBObjDefView*>(folder->GetDBObjDef()) : nullptr;
    }

    // "TABLE alias" per entry of the definition, joined by "|".
    static std::string Tables(const CDBObjDefView& view) {
        std::string text;
        for (const auto& [table, element] : view.GetTabDef())
            text += (text.empty() ? "" : "|") + platform::com::WideToAnsi(table) +
                    (element->Tabholder.empty() ? "" : " ") +
                    platform::com::WideToAnsi(element->Tabholder);
        return text;
    }

    // The view field of the base field in entry i; "-" when the view does not show it.
    static std::string ViewField(const CDBObjDefView& view, size_t i, const char* baseField) {
        std::u16string field;
        if (view.GetTabDef().at(i).second->GetViewField(platform::com::AnsiToWide(baseField),
                                                        field) != 0)
            return "-";
        return platform::com::WideToAnsi(field);
    }

    _ConnectionPtr m_connection;
};

} // namespace viewtest
