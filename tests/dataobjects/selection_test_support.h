#pragma once
// Test support of the selection tests: a logged-in demo session on a fresh database of either
// personality, documents with read rights in DEMO_DOCUMENT, the session's user and groups set as
// a login of another user would set them, selections of the session's folders, and what they
// read and send.

#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/vantrel_selection_interface.h"
#include "session/login_on_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selectiontest {

// Rights bits of e.RIGHTS: owner, group and everybody may read.
constexpr int kOwnerRead = 1;
constexpr int kGroupRead = 1024;
constexpr int kWorldRead = 1048576;

class SelectionOnDatabase : public logintest::LoginOnDatabase,
                            public testing::WithParamInterface<bool> {
protected:
    SelectionOnDatabase() : LoginOnDatabase(GetParam()) {}
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }

    // Logs the demo user in with the start options.
    void LogIn(const std::string& options = "") {
        m_session = Session(m_made.ini_file, options);
        ASSERT_EQ(Login(*m_session, "DEMO", m_made.demo_password), 0);
    }
    // Sets the session's USERID and ALL_GROUPS as a login of that user would, and empties the
    // selection cache as that login's new session would have it.
    void ActAs(const std::string& user, const std::string& groups) {
        m_session->GetEnvironment().putReadonly(("USERID=" + user).c_str());
        m_session->GetEnvironment().setForce(("ALL_GROUPS=" + groups).c_str());
        m_session->GetSelectionCache()->Invalidate("");
    }
    // Seven documents "t1".."t7" (keys 1..7), each readable by others than the next.
    void AddDocuments() {
        struct Doc {
            int key;
            const char* owner;
            const char* ownerGroup;
            const char* worldGroup;
            const char* rights;
        } const kDocs[] = {
            {1, "'ANNA'", "NULL", "NULL", "1"},          // the owner
            {2, "'ANNA'", "'SALES'", "NULL", "1024"},    // the owner group
            {3, "'ANNA'", "NULL", "NULL", "1048576"},    // everybody
            {4, "'ANNA'", "NULL", "'SALES'", "1048576"}, // everybody in SALES
            {5, "'ANNA'", "NULL", "NULL", "NULL"},       // no rights: everybody
            {6, "'ANNA'", "'TECH'", "NULL", "0"},        // nobody
            {7, "'BERT'", "'TECH'", "NULL", "1025"},     // the owner and the owner group
        };
        for (const Doc& d : kDocs)
            Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, PRICE, OWNER, OWNER_GROUP, WORLD_GROUP, "
                "RIGHTS) VALUES (" +
                std::to_string(d.key) + ", 't" + std::to_string(d.key) + "', " +
                std::to_string(d.key) + ".5, " + d.owner + ", " + d.ownerGroup + ", " +
                d.worldGroup + ", " + d.rights + ")");
    }
    // The usual start: the demo user logged in, the seven documents, and the session acting as
    // ANNA of TECH, who reads t1, t3, t5 and t7.
    void LogInAsAnnaOfTech() {
        LogIn();
        AddDocuments();
        ActAs("ANNA", "TECH");
    }
    CVantrelFolder* Folder(const char* name = "DEMO_DOCUMENT") {
        CVantrelFolder* folder = m_session->GetFolderByName(name);
        EXPECT_NE(folder, nullptr) << name;
        return folder;
    }
    // A new selection of the folder, sorted by the field upwards when one is named.
    CComPtr<IVantrelSelection> NewSelection(const char* folder = "DEMO_DOCUMENT",
                                            const char16_t* sortField = u"TITLE") {
        CComPtr<IVantrelSelection> selection;
        CVantrelFolder* object = Folder(folder);
        if (object == nullptr)
            return selection;
        EXPECT_EQ(object->CreateSelection(&selection), S_OK);
        if (selection != nullptr && sortField != nullptr) {
            EXPECT_EQ(selection->SetSortFields(CComBSTR(sortField), CComBSTR(u"ASC")), S_OK);
        }
        return selection;
    }
    // The sort values of the selection in order, joined by ",".
    static std::string SortValues(IVantrelSelection* selection) {
        LONG count = 0;
        EXPECT_EQ(selection->get_Count(&count), S_OK);
        std::string values;
        for (LONG i = 0; i < count; ++i) {
            CComBSTR value;
            EXPECT_EQ(selection->GetSortValueAt(i, &value), S_OK) << i;
            values += (i > 0 ? "," : "") + value.ToAnsi();
        }
        return values;
    }
    // Sets the session's database trace mask so that each query's text is traced.
    void TraceQueries() { m_session->GetEnvironment().put("_DB_TRACE_=4"); }
    // The text of the last "Execute:" record of the database trace, "" without one.
    static std::string LastExecuted() {
        const std::string trace = testsupport::ReadFile("dbms_log.txt");
        const size_t at = trace.rfind("Execute:");
        if (at == std::string::npos)
            return "";
        const size_t start = at + 8;
        const size_t end = trace.find("\r\n", start);
        return trace.substr(start, end == std::string::npos ? end : end - start);
    }

    CComPtr<CVANTRELUser> m_session;
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace selectiontest
